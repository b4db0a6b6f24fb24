// The page for screen readers and for people who ask for less motion or another colour scheme.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let server;
let browser;
h.siteAndBrowser((s, b) => { server = s; browser = b; });

async function withPage(query, options, body) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 760 }, ...options });
  try {
    await body(await h.open(context, server.url, query));
  } finally {
    await context.close();
  }
}
const said = (page, text) => page.waitForFunction((t) => document.getElementById('screen-changes').textContent === t, text)
  .catch(async () => assert.fail(`the live region said ${JSON.stringify(await page.textContent('#screen-changes'))}, not ${JSON.stringify(text)}`));

test('the screen\'s text is in the accessibility tree once; the live region says what changed in words', async () => {
  await withPage('', {}, async (page) => {
    await h.waitForText(page, 'Press HOME to start solving.');
    await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Press HOME'));
    // Outside the live region, whose announcement of a window that opened holds its words.
    // (Only Chromium shows playwright-core its accessibility tree.)
    if (!h.inFirefox) {
      const holding = [];
      const walk = (node) => {
        if (node.role === 'status') return;
        if (node.role !== 'InlineTextBox' && (node.name || '').includes('Press HOME to start solving.')) holding.push(node.role);
        for (const child of node.children || []) walk(child);
      };
      walk(await page.accessibility.snapshot({ interestingOnly: false }));
      assert.deepEqual(holding, ['text'], 'the screen\'s text once');
    }
    await page.keyboard.type('k');
    await said(page, 'k');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.type(' ');  // a space typed over it erases it
    await said(page, 'k deleted');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.type('xli uymgo');
    await page.keyboard.press('Home');
    await h.waitForText(page, 'Solve Quote');
    // The window's own announcement first, or a loaded machine may tell both at once.
    await page.waitForFunction(() => document.getElementById('screen-changes').textContent.includes('Solve Quote'));
    await page.keyboard.press('t');
    await said(page, 'g is T');
    await page.keyboard.press('F1');
    await page.waitForFunction(() => document.getElementById('screen-changes').textContent.includes('Function Keys in use'));
    assert.doesNotMatch(await page.textContent('#screen-changes'), /[\u2500-\u259f]/, 'no frame or shade characters');
  });
});

test('reduced motion: the sliding title box stands at its place at once', h.needsChromium('media emulation'), async () => {
  await withPage('?help', { reducedMotion: 'reduce' }, async (page) => {
    await page.evaluate(() => {
      window.places = new Set();
      new MutationObserver(() => {
        const rows = document.getElementById('screen-text').textContent.split('\n');
        const row = rows.findIndex((r) => r.includes('Presenting'));
        if (row >= 0) window.places.add(`${row}:${rows[row].indexOf('Presenting')}`);
      }).observe(document.getElementById('screen-text'), { childList: true, characterData: true, subtree: true });
    });
    await h.waitForText(page, 'GLYPHWRIGHT', 15000);
    const places = await page.evaluate(() => [...window.places]);
    assert.equal(places.length, 1, `the box seen at ${places}`);
  });
});

test('the page\'s colours follow the colour scheme, the PC screen keeps its own', h.needsChromium('media emulation'), async () => {
  const looks = {};
  for (const colorScheme of ['light', 'dark']) {
    await withPage('', { colorScheme }, async (page) => {
      await h.waitForText(page, 'Press HOME to start solving.');
      looks[colorScheme] = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const [r, g, b] = canvas.getContext('2d').getImageData(Math.floor(canvas.width * 0.25), Math.floor(canvas.height * 0.3), 1, 1).data;
        return { page: getComputedStyle(document.body).backgroundColor, screen: [r, g, b].join(',') };
      });
    });
  }
  assert.notEqual(looks.light.page, looks.dark.page);
  assert.equal(looks.light.screen, '0,0,170');
  assert.equal(looks.dark.screen, '0,0,170');
});
