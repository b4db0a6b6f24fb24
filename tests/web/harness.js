// What the web edition's tests and benchmark share: the site served from 127.0.0.1, the system's
// Chromium driven by playwright-core, and the page's screen read back as text and attributes.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium, _bidiFirefox } = require('playwright-core');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves the folder `root` on 127.0.0.1 at a free port; resolves to { url, close }.
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}

// The browser the tests run in: the system's Chromium, or with KORVANEX_BROWSER=firefox Debian's
// Firefox ESR, which playwright-core drives through WebDriver BiDi.
const browserName = process.env.KORVANEX_BROWSER || 'chromium';
const inFirefox = browserName === 'firefox';
const systemPath = (name) => execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();

// A test's options where it needs what playwright-core offers only in Chromium: skipped in Firefox.
const needsChromium = (what) => ({ skip: inFirefox ? `playwright-core drives Firefox without ${what}` : false });

// Chromium's sandbox is off only where it cannot run (as root).
function launch() {
  if (inFirefox) return _bidiFirefox.launch({ executablePath: systemPath('firefox-esr') });
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: systemPath('chromium'), args });
}

function site() {
  const root = process.env.KORVANEX_SITE;
  if (!root || !fs.existsSync(path.join(root, 'korvanex.wasm')))
    throw new Error('KORVANEX_SITE must name the built site (make web)');
  return path.resolve(root);
}

// The page shows its screen's cells to a test that asks for them before it loads.
const askForHooks = (context) => context.addInitScript(() => { window.korvanexTest = window.korvanexTest || {}; });

// The page's screen: its text, one line per row, and the attribute byte of a cell.
const screenText = (page) => page.evaluate(() => (window.korvanexTest.screen ? window.korvanexTest.screen.text() : ''));
const attrAt = (page, row, col) =>
  page.evaluate(([r, c]) => window.korvanexTest.screen.cells[(r * 80 + c) * 2 + 1], [row, col]);
const textAt = async (page, row, col, length) =>
  (await screenText(page)).split('\n')[row].padEnd(80).slice(col, col + length);

// Waits until `predicate(text)` holds for the screen's text; fails with the screen.
async function waitForScreen(page, predicate, what, timeout = 5000) {
  const end = Date.now() + timeout;
  let text = '';
  while (Date.now() < end) {
    text = await screenText(page);
    if (predicate(text)) return text;
    await page.waitForTimeout(25);
  }
  throw new Error(`screen never showed ${what}:\n${text}`);
}
const waitForText = (page, needle, timeout) =>
  waitForScreen(page, (t) => t.includes(needle), JSON.stringify(needle), timeout);

// Until the page's program has shown its first screen.
const started = (page) => page.waitForFunction(() => window.korvanexTest && window.korvanexTest.presents > 0 && window.korvanexTest.screen);

// A page of the site at `query`, its program running.
async function open(context, base, query = '') {
  if (!context.askedForHooks) {
    await askForHooks(context);
    context.askedForHooks = true;
  }
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(base + query);
  await started(page);
  return page;
}

// For a test file: the site served and one browser launched before its tests, both closed after
// them; `use` is given the two once they are up.
function siteAndBrowser(use) {
  const { before, after } = require('node:test');
  let server;
  let browser;
  before(async () => {
    server = await serve(site());
    browser = await launch();
    use(server, browser);
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
  });
}

module.exports = { inFirefox, needsChromium, serve, launch, site, siteAndBrowser, open, started, askForHooks, screenText, attrAt, textAt, waitForScreen, waitForText };
