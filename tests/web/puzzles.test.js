// Puzzles in the page: New puzzle from the collection built into the site, fetched only then,
// and a share link that gives a second browser the same puzzle.
'use strict';

const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

let server;
let browser;
h.siteAndBrowser((s, b) => { server = s; browser = b; });

const SOLVING = '<      Solve Quote     >';
// The quote's rows on the screen, the enciphered text, up to its last line.
const quoteRows = async (page) => (await h.screenText(page)).split('\n').slice(6, 13)
  .map((row) => row.slice(8, 72).trimEnd()).filter((row) => row !== '');

async function inContext(body) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 760 } });
  try {
    await body(context);
  } finally {
    await context.close();
  }
}

// The puzzle a page shows once its solving screen is up: its rows, the last the attribution.
async function puzzleOn(page) {
  await h.waitForText(page, SOLVING);
  await h.waitForScreen(page, (t) => t.includes(' -- '), 'an attribution');
  const rows = await quoteRows(page);
  assert.ok(rows.length >= 2, rows.join('\n'));
  assert.match(rows[rows.length - 1], /^-- \S/, 'the attribution, enciphered');
  return rows;
}

describe('puzzles', () => {
  test('New puzzle: the collection fetched then, not before; the solving screen in the assist mode', async () => {
    await inContext(async (context) => {
      const fetched = [];
      context.on('request', (r) => fetched.push(new URL(r.url()).pathname));
      const page = await h.open(context, server.url);
      await h.waitForText(page, 'Press HOME to start solving.');
      assert.ok(!fetched.includes('/quotes.txt'), 'a plain start fetches no quotations');
      await page.click('#new-puzzle');
      await page.waitForURL(/\?n$/);
      await h.started(page);
      const rows = await puzzleOn(page);
      assert.ok(fetched.includes('/quotes.txt'));
      assert.equal(await h.textAt(page, 1, 72, 6), 'Assist');
      assert.ok(rows.join(' ').replace(/[^a-z]/g, '').length >= 40, 'at least 40 letters');
      // The licence notice of the quotations, a link away.
      const licence = await page.getAttribute('#quotes-licence', 'href');
      const notice = await (await context.request.get(new URL(licence, page.url()).href)).text();
      assert.match(notice, /fortune/);
      assert.deepEqual(page.errors, []);
    });
  });

  for (const [query, shared] of [['?n=k2', /\?p=[A-Za-z0-9_-]+$/], ['?d', /\?d=\d{4}-\d\d-\d\d$/]]) {
    test(`${query}: the share link gives a second browser the same puzzle`, async () => {
      let link;
      let rows;
      await inContext(async (context) => {
        const page = await h.open(context, server.url, query);
        rows = await puzzleOn(page);
        await page.locator('#share-link:not([hidden])').waitFor();
        link = await page.getAttribute('#share-link', 'href');
        assert.match(link, shared);
        assert.deepEqual(page.errors, []);
      });
      await inContext(async (context) => {
        const page = await h.open(context, link);
        assert.deepEqual(await puzzleOn(page), rows);
      });
    });
  }

  test('?d in two tabs at once: the second keeps its letters apart, and the first\'s stay', async () => {
    await inContext(async (context) => {
      const tally = async (page) => (await h.screenText(page)).split('\n').slice(16, 22).join('\n');
      const first = await h.open(context, server.url, '?d');
      await puzzleOn(first);
      await first.keyboard.press('e');
      await h.waitForScreen(first, (t) => t.includes('= E'), 'E assigned in the first tab');
      const second = await h.open(context, server.url, '?d');
      await puzzleOn(second);
      await h.waitForText(second, 'Open in another run: kept as a new solve.');
      await second.keyboard.press('t');
      await h.waitForScreen(second, (t) => t.includes('= T'), 'T assigned in the second tab');
      for (const page of [first, second]) {
        await page.bringToFront();
        await page.keyboard.press('Escape');
        await page.waitForSelector('#end:not([hidden])');
      }
      const again = await h.open(context, server.url, '?d');
      await puzzleOn(again);
      await h.waitForScreen(again, (t) => t.includes('= E'), 'the first tab\'s letter taken up');
      assert.doesNotMatch(await tally(again), /= T/);
      assert.deepEqual([first, second, again].flatMap((page) => page.errors), []);
    });
  });
});
