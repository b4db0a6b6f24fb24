// Files shared by the tabs of one browser: each save stores its own file under a number no other
// tab has, every tab's panel follows, and a write the browser refuses is the program's write error.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let server;
let browser;
h.siteAndBrowser((s, b) => { server = s; browser = b; });

async function withContext(body, script) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 760 }, acceptDownloads: true });
  if (script) await context.addInitScript(script);
  try {
    await body(context);
  } finally {
    await context.close();
  }
}

async function toDescription(page, quote, description) {
  await h.waitForText(page, 'Press HOME to start solving.');
  await page.keyboard.type(quote);
  await h.waitForText(page, quote);
  await page.keyboard.press('Home');
  await h.waitForText(page, 'Solve Quote');
  await page.keyboard.press('F7');
  await h.waitForText(page, 'Enter Description for quote :');
  await page.keyboard.type(description);
}
const savedAs = async (page) => /SAVED! {4}\(File Name : (KORVANEX\.\d{3})\)/.exec(await h.waitForText(page, 'SAVED!'))[1];
const listed = (page) => page.evaluate(() => [...document.querySelectorAll('#files li[data-name]')]
  .map((li) => `${li.dataset.name} ${li.querySelector('.description').textContent.trim()}`));
async function waitListed(page, want) {
  for (let i = 0; i < 100; i++) {
    if (JSON.stringify(await listed(page)) === JSON.stringify(want)) return;
    await page.waitForTimeout(50);
  }
  assert.deepEqual(await listed(page), want);
}

test('two tabs saving new quotes, one after the other and at once: every file kept, both panels list all', async () => {
  await withContext(async (context) => {
    const a = await h.open(context, server.url);
    const b = await h.open(context, server.url);
    await toDescription(a, 'ab', 'from A');
    await a.keyboard.press('Enter');
    assert.equal(await savedAs(a), 'KORVANEX.001');
    await toDescription(b, 'cd', 'from B');
    await b.keyboard.press('Enter');
    assert.equal(await savedAs(b), 'KORVANEX.002', 'B did not take the number A has');
    for (const page of [a, b]) await waitListed(page, ['KORVANEX.001 from A', 'KORVANEX.002 from B']);

    // Both on their description field, Enter in both at once: each claims a number of its own.
    for (const page of [a, b]) {
      await page.keyboard.press('Escape');
      await page.waitForSelector('#end:not([hidden])');
      await page.click('#end-actions button');
      await h.started(page);
    }
    await toDescription(a, 'ef', 'A again');
    await toDescription(b, 'gh', 'B again');
    await Promise.all([a.keyboard.press('Enter'), b.keyboard.press('Enter')]);
    const names = [await savedAs(a), await savedAs(b)];
    assert.deepEqual([...names].sort(), ['KORVANEX.003', 'KORVANEX.004']);
    const all = ['KORVANEX.001 from A', 'KORVANEX.002 from B',
      ...names.map((n, i) => `${n} ${['A again', 'B again'][i]}`).sort()];
    for (const page of [a, b]) await waitListed(page, all);
    const c = await h.open(context, server.url);
    await waitListed(c, all);
    assert.deepEqual([...a.errors, ...b.errors, ...c.errors], []);
  });
});

// The browser refuses writes while the page's `refuseWrites` is set, as a full quota does.
function refusingStorage() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function refusable(...args) {
    if (window.refuseWrites) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return put.apply(this, args);
  };
}

test('a save the browser refuses: the program\'s write error, the stored file and the panel as they were', async () => {
  await withContext(async (context) => {
    const page = await h.open(context, server.url);
    await toDescription(page, 'ab', 'kept');
    await page.keyboard.press('Enter');
    assert.equal(await savedAs(page), 'KORVANEX.001');
    await waitListed(page, ['KORVANEX.001 kept']);
    // The first save asked for persistent storage; the panel says when the browser refused.
    await page.waitForFunction(async () => document.getElementById('storage-notice').hidden === await navigator.storage.persisted());

    await page.evaluate(() => { window.refuseWrites = true; });
    await page.keyboard.press('F7');
    await h.waitForText(page, 'Enter Description for quote :');
    await page.keyboard.press('End');
    await page.keyboard.type(' lost');
    await page.keyboard.press('Enter');
    const screen = await h.waitForText(page, 'Could not write quote file!');
    assert.match(screen, /An error has occurred while saving\. {2}Error Code : 5/);
    assert.doesNotMatch(screen, /SAVED!/);
    await page.keyboard.press('Space');
    await h.waitForScreen(page, (t) => !t.includes('Error Code'), 'the error window closed');
    await waitListed(page, ['KORVANEX.001 kept']);
    assert.match(await page.textContent('#notice'), /refused.*quota/i);

    const again = await h.open(context, server.url);
    await waitListed(again, ['KORVANEX.001 kept']);
  }, refusingStorage);
});
