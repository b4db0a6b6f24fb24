// The site offline and installable: a manifest with the project's icons, and a service worker
// that keeps the site after a first visit and replaces its cache when a new build comes.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { if (browser) await browser.close(); });

// A copy of the site, so that a test can deploy a "new build" of it.
async function withSite(body) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvanex-site-'));
  fs.cpSync(h.site(), dir, { recursive: true });
  const server = await h.serve(dir);
  const context = await browser.newContext({ viewport: { width: 1200, height: 760 } });
  try {
    await body({ dir, url: server.url, context });
  } finally {
    await context.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null);
const cacheNames = (page) => page.evaluate(() => caches.keys());

test('after a first visit the page runs offline, and a new build offers a reload that brings it', async () => {
  await withSite(async ({ dir, url, context }) => {
    const page = await h.open(context, url);
    await controlled(page);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512' && i.type === 'image/png'));
    for (const icon of [...manifest.icons.map((i) => i.src), 'korvanex.svg']) {
      const size = await page.evaluate(async (src) => (await (await fetch(src)).arrayBuffer()).byteLength, icon);
      assert.ok(size > 100, `${icon} is an image`);
    }

    await context.setOffline(true);
    await page.goto(url + '?m');
    await h.started(page);
    await h.waitForText(page, 'Press HOME to start solving.');
    await context.setOffline(false);

    const [old] = await cacheNames(page);
    const worker = path.join(dir, 'sw.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next-build'"));
    await page.reload();
    await h.started(page);
    await page.waitForSelector('#update:not([hidden])');
    await Promise.all([page.waitForEvent('load'), page.click('#update-reload')]);
    await h.started(page);
    assert.deepEqual(await cacheNames(page), ['korvanex-next-build'], `the cache of ${old} replaced`);
  });
});
