// The browser's own keys beside the program's: paste and copy by their usual keys, shortcuts the
// program does not use left to the browser, and the focus key that hands Tab to the page.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let server;
let browser;
h.siteAndBrowser((s, b) => { server = s; browser = b; });

async function withPage(body) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 760 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  try {
    const page = await h.open(context, server.url);
    await h.waitForText(page, 'Press HOME to start solving.');
    await body(page);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
}
const quoteRows = async (page, rows) => (await h.screenText(page)).split('\n').slice(6, 6 + rows).map((r) => r.slice(8, 72).trimEnd());

for (const key of ['Control+V', 'Control+Shift+V', 'Shift+Insert']) {
  test(`${key} pastes as the terminal types a bracketed paste: look-alikes, a line break one Enter`, async () => {
    await withPage(async (page) => {
      await page.evaluate(() => navigator.clipboard.writeText('\u201cHi\u201d \u2014 it\u2019s\r\nok\u2026'));
      await page.keyboard.press(key);
      await h.waitForText(page, 'ok...');
      assert.deepEqual(await quoteRows(page, 2), ['"hi" - it\'s', 'ok...']);
    });
  });
}

test('Ctrl+C with nothing selected copies the quote as shown; shortcuts the program does not use stay the browser\'s', async () => {
  await withPage(async (page) => {
    await page.keyboard.type('xli uymgo');
    await page.keyboard.press('Enter');
    await page.keyboard.type('xlmw');
    await h.waitForText(page, 'xlmw');
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'xli uymgo\nxlmw\n');
    await page.evaluate(() => {
      window.kept = [];
      window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.kept.push(e.key); });
    });
    for (const key of ['Control+F', 'Control+L', 'Control+P', 'Control+S', 'Control+Minus', 'F5', 'F12', 'Alt+ArrowLeft', 'Alt+D']) {
      await page.keyboard.press(key);
      await page.keyboard.press('Escape');  // closes what the browser opened; the program ignores it here
    }
    const kept = await page.evaluate(() => window.kept.filter((k) => !['Control', 'Shift', 'Alt', 'Escape'].includes(k))
      .map((k) => (k.length === 1 ? k.toLowerCase() : k)));
    assert.deepEqual(kept, ['f', 'l', 'p', 's', '-', 'F5', 'F12', 'ArrowLeft', 'd']);
    assert.deepEqual(await quoteRows(page, 2), ['xli uymgo', 'xlmw'], 'nothing typed into the quote');
  });
});

test('F6 hands the focus to the page: Tab walks the buttons, the files and the settings, Shift+Tab comes back', async () => {
  await withPage(async (page) => {
    const focused = () => page.evaluate(() => {
      const e = document.activeElement;
      return e.id || e.dataset.key || e.name || e.textContent.trim();
    });
    assert.equal(await focused(), 'keyboard', 'the screen has the focus from the start');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'keyboard', 'Tab is the program\'s while the screen has the focus');
    await page.keyboard.press('F6');
    assert.equal(await focused(), 'Esc');
    const walked = [];
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press('Tab');
      walked.push(await focused());
    }
    assert.deepEqual(walked.slice(0, 8), ['Home', 'F1', 'F2', 'F3', 'F4', 'F5', 'F7', 'F10']);
    for (const stop of ['upload', 'm', 'a', 'q', 'Start a new run']) assert.ok(walked.includes(stop), `${stop} in ${walked}`);
    // Enter on a focused key button sends its key; back on the screen the keys are the program's.
    await page.keyboard.press('Shift+Tab');
    while (await focused() !== 'keyboard') await page.keyboard.press('Shift+Tab');
    await page.keyboard.type('zq');
    await h.waitForText(page, 'zq');
  });
});
