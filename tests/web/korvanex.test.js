// The web edition end to end in headless Chromium: the screen, keys, paste, files in the
// browser's storage, options through the address, the end of a run.
'use strict';

const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('./harness');

let server;
let browser;
h.siteAndBrowser((s, b) => { server = s; browser = b; });

// Each test in a browser context of its own: its own storage, so its files start empty.
async function withPage(query, body, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 760 }, acceptDownloads: true, ...contextOptions });
  try {
    const page = await h.open(context, server.url, query);
    await body(page, context);
    assert.deepEqual(page.errors, [], 'no failure on the page');
  } finally {
    await context.close();
  }
}

const ENTRY = 'Press HOME to start solving.';
const SOLVING = '<      Solve Quote     >';
const quoteLine = async (page, length) => h.textAt(page, 6, 8, length);
const entryReady = (page) => h.waitForText(page, ENTRY);

async function toSolving(page, quote) {
  await entryReady(page);
  await page.keyboard.type(quote);
  await h.waitForText(page, quote);
  await page.keyboard.press('Home');
  await h.waitForText(page, SOLVING);
}

// The colour the canvas shows in the middle of a cell's left edge (a blank cell's background).
const pixelAt = (page, row, col) => page.evaluate(([r, c]) => {
  const canvas = document.getElementById('screen');
  const x = Math.floor((c + 0.15) * canvas.width / 80);
  const y = Math.floor((r + 0.5) * canvas.height / 25);
  const [red, green, blue] = canvas.getContext('2d').getImageData(x, y, 1, 1).data;
  return '#' + [red, green, blue].map((v) => v.toString(16).padStart(2, '0')).join('');
}, [row, col]);

describe('screen', () => {
  test('the start-up screen: its text, attributes and VGA colours, and the cursor', async () => {
    await withPage('', async (page) => {
      const text = await entryReady(page);
      const rows = text.split('\n');
      assert.equal(rows[1].indexOf('GLYPHWRIGHT'), 29);
      assert.match(rows[0], /^╔═+╗$/);
      assert.equal(rows[3], '▓'.repeat(80));
      assert.equal(await h.attrAt(page, 1, 29), 0x17);
      assert.equal(await pixelAt(page, 1, 10), '#0000aa', 'blue behind the title');
      assert.equal(await pixelAt(page, 6, 20), '#0000aa', 'blue inside the quote box');
      // The same text in the page, for screen readers and copying.
      await page.waitForFunction((t) => document.getElementById('screen-text').textContent === t, text);
      // The cursor waits on the quote's first cell, an underline in the PC's shape.
      const cursor = await page.evaluate(() => {
        const c = document.getElementById('cursor').getBoundingClientRect();
        const s = document.getElementById('screen').getBoundingClientRect();
        return { hidden: document.getElementById('cursor').hidden, col: (c.left - s.left) / s.width * 80, row: (c.top - s.top) / s.height * 25, h: c.height / s.height * 25 };
      });
      assert.equal(cursor.hidden, false);
      assert.equal(Math.floor(cursor.col + 0.01), 8);
      assert.equal(Math.floor(cursor.row), 6);
      assert.ok(cursor.h > 0.1 && cursor.h < 0.4, `an underline cursor, not ${cursor.h} of a cell`);
    });
  });

  // Fractional device pixel ratios give cells of unequal widths, where lines would break first.
  for (const [width, height, scale] of [[1200, 760, 1], [1000, 700, 1.5], [700, 900, 2], [1600, 500, 1.25], [390, 800, 3], [350, 700, 3]]) {
    test(`at ${width} x ${height}, ${scale} device pixels a pixel: aspect kept, sharp, lines joined`, async () => {
      await withPage('', async (page) => {
        await entryReady(page);
        const geometry = await page.evaluate(() => {
          const canvas = document.getElementById('screen');
          const box = canvas.getBoundingClientRect();
          const ctx = canvas.getContext('2d');
          // The frames are drawn on blue: any other colour is the line.
          const isLine = (d, i) => !(d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0xaa);
          const cellX = (c) => Math.round(c * canvas.width / 80);
          const cellY = (r) => Math.round(r * canvas.height / 25);
          // Along the title box's top (row 0, columns 1 to 78), every pixel column crosses the line;
          // down the quote box's left side (column 6, rows 5 to 13), every pixel row does.
          const gaps = [];
          const top = ctx.getImageData(cellX(1), cellY(0), cellX(79) - cellX(1), cellY(1) - cellY(0));
          for (let x = 0; x < top.width; x++) {
            let hit = false;
            for (let y = 0; y < top.height && !hit; y++) hit = isLine(top.data, (y * top.width + x) * 4);
            if (!hit) gaps.push(`row 0 at x ${x + cellX(1)}`);
          }
          const side = ctx.getImageData(cellX(6), cellY(5), cellX(7) - cellX(6), cellY(14) - cellY(5));
          for (let y = 0; y < side.height; y++) {
            let hit = false;
            for (let x = 0; x < side.width && !hit; x++) hit = isLine(side.data, (y * side.width + x) * 4);
            if (!hit) gaps.push(`column 6 at y ${y + cellY(5)}`);
          }
          // Every frame line one weight: the double lines along the quote box's bottom (row 14) and
          // down its left side (column 6) cross as many line pixels everywhere.
          const weights = new Set();
          const quoteTop = ctx.getImageData(cellX(7), cellY(14), cellX(72) - cellX(7), cellY(15) - cellY(14));
          for (let x = 0; x < quoteTop.width; x++) {
            let n = 0;
            for (let y = 0; y < quoteTop.height; y++) n += isLine(quoteTop.data, (y * quoteTop.width + x) * 4) ? 1 : 0;
            weights.add(`across ${n}`);
          }
          for (let y = 0; y < side.height; y++) {
            let n = 0;
            for (let x = 0; x < side.width; x++) n += isLine(side.data, (y * side.width + x) * 4) ? 1 : 0;
            weights.add(`down ${n}`);
          }
          const frame = document.getElementById('screen-frame').getBoundingClientRect();
          const aside = document.querySelector('aside').getBoundingClientRect();
          const besideAside = aside.top < frame.bottom;
          return { aspect: box.width / box.height, pixels: canvas.width / box.width, gaps: gaps.slice(0, 5), weights: [...weights],
            right: frame.right, overlap: besideAside ? frame.right - aside.left : 0,
            scrolls: document.documentElement.scrollWidth > window.innerWidth };
        });
        assert.ok(Math.abs(geometry.aspect - 720 / 400) < 0.01, `aspect ${geometry.aspect}`);
        assert.ok(Math.abs(geometry.pixels - scale) < 0.01, `${geometry.pixels} canvas pixels a CSS pixel`);
        assert.ok(geometry.right <= width, 'the screen and its border fit the window');
        assert.ok(geometry.overlap <= 0, `the screen's border covers the panel beside it by ${geometry.overlap} pixels`);
        assert.equal(geometry.scrolls, false, 'no sideways scrolling');
        assert.deepEqual(geometry.gaps, []);
        assert.equal(geometry.weights.length, 2, `lines of one weight: ${geometry.weights}`);
      }, { viewport: { width, height }, deviceScaleFactor: scale });
    });
  }

  test('a phone: the screen fills the width upright and the height sideways, buttons to tap, the panels under it', async () => {
    for (const [width, height] of [[390, 844], [844, 390]]) {
      await withPage('', async (page) => {
        await entryReady(page);
        const layout = await page.evaluate(() => {
          const screen = document.getElementById('screen').getBoundingClientRect();
          const frame = document.getElementById('screen-frame').getBoundingClientRect();
          const buttons = [...document.querySelectorAll('button')].filter((b) => b.offsetParent)
            .map((b) => b.getBoundingClientRect()).map((r) => Math.min(r.width, r.height));
          return { screen: screen.toJSON(), frameBottom: frame.bottom, smallest: Math.min(...buttons),
            asideTop: document.querySelector('aside').getBoundingClientRect().top };
        });
        if (width < height) assert.ok(layout.screen.width >= width - 10, `${layout.screen.width} of ${width} wide`);
        else assert.ok(layout.screen.height >= height - 10, `${layout.screen.height} of ${height} high`);
        assert.ok(layout.smallest >= 44, `a button of ${layout.smallest} CSS pixels`);
        assert.ok(layout.asideTop >= layout.frameBottom, 'the panels under the screen');
      }, { viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    }
  });

  test('monochrome through the address: mode 7 in grey and black', async () => {
    await withPage('?m', async (page) => {
      await entryReady(page);
      assert.equal(await h.textAt(page, 3, 0, 80), ' '.repeat(80), 'a plain background where colour shows the shade');
      const colours = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const seen = new Set();
        for (let i = 0; i < d.length; i += 4 * 7) seen.add(d[i] === d[i + 1] && d[i + 1] === d[i + 2]);
        return [...seen];
      });
      assert.deepEqual(colours, [true], 'every pixel grey');
    });
  });
});

describe('keys', () => {
  test('typing a quote, Home, assignments and the strip', async () => {
    await withPage('', async (page) => {
      await toSolving(page, 'xli uymgo');
      await page.keyboard.press('t');  // g := T
      await h.waitForText(page, 'xli uymTo');
      const strip = (await h.screenText(page)).split('\n')[23];
      assert.ok(strip.includes('ABCDEFGHIJKLMNOPQRS UVWXYZ'), strip);
      await page.keyboard.press('Space');  // takes it back
      await h.waitForText(page, 'xli uymgo');
      await page.keyboard.press('t');
      await h.waitForText(page, 'xli uymTo');
      await page.keyboard.press('F3');  // every assignment back
      await h.waitForText(page, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ');
      assert.equal(await quoteLine(page, 9), 'xli uymgo');
    });
  });

  test('F1 shows both help pages and returns to the editor as it was', async () => {
    await withPage('', async (page) => {
      await entryReady(page);
      await page.keyboard.type('k');
      await h.waitForText(page, ' k');
      const before = await h.screenText(page);
      await page.keyboard.press('F1');
      // The page's options and store, where the terminal's page names its command line.
      const help = await h.waitForText(page, 'Page Address :  index.html?q=QUOTENAME&m&help');
      assert.match(help, /F7  = Save Quote \(Browser's Store\)      Solve Quote/);
      assert.doesNotMatch(help, /Command Line|Current Directory/);
      await page.keyboard.press('Escape');
      await h.waitForScreen(page, (t) => t.split('\n')[2].slice(2, 14) === 'KORVANEX.EXE', 'the second page');
      await page.keyboard.press('Escape');
      await h.waitForScreen(page, (t) => t === before, 'the editor again');
    });
  });

  test('the browser keeps none of the keys the program uses', async () => {
    await withPage('', async (page) => {
      await entryReady(page);
      await page.evaluate(() => {
        window.kept = [];
        const modifiers = ['Shift', 'Control', 'Alt', 'Meta'];
        window.addEventListener('keydown', (e) => {
          if (!e.defaultPrevented && !modifiers.includes(e.key)) window.kept.push(e.key);
        });
      });
      // A quote first: Home on an empty one would end the run.
      await page.keyboard.type('ab');
      const keys = ['F1', 'F3', 'F7', 'F10', 'Backspace', 'Tab', 'Shift+Tab', 'ArrowLeft',
        'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
        'Control+ArrowLeft', 'Control+ArrowRight', 'Enter', "'", '/', 'a', 'Shift+A', '1'];
      for (const key of keys) {
        await page.keyboard.press(key);
        if (key === 'F1') { await h.waitForText(page, 'Page Address'); await page.keyboard.press('Escape'); await page.keyboard.press('Escape'); await entryReady(page); }
        if (key === 'F7' || key === 'F10' || key === 'F3') await page.waitForTimeout(50);
      }
      assert.deepEqual(await page.evaluate(() => window.kept), []);
    });
  });

  test('the buttons send the keys a browser or a phone lacks', async () => {
    await withPage('', async (page) => {
      await entryReady(page);
      await page.keyboard.type('ab');
      await page.click('#keys button[data-key="Home"]');
      await h.waitForText(page, SOLVING);
      await page.click('#keys button[data-key="F1"]');
      await h.waitForText(page, 'Page Address');
      await page.click('#keys button[data-key="Esc"]');
      await page.click('#keys button[data-key="Esc"]');
      await h.waitForText(page, SOLVING);
      await page.click('#keys button[data-key="Esc"]');
      await page.waitForSelector('#end:not([hidden])');
    });
  });

  test('a touch keyboard\'s letters, Backspace and Enter, which come without a keydown', async () => {
    await withPage('', async (page) => {
      await entryReady(page);
      await page.tap('#screen-frame', { position: { x: 200, y: 200 } });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
      await page.evaluate(() => {
        const sink = document.getElementById('keyboard');
        const type = (inputType, data = null) => {
          if (data) sink.value += data;
          sink.dispatchEvent(new InputEvent('input', { inputType, data, bubbles: true }));
        };
        type('insertText', 'ab');
        type('deleteContentBackward');
        type('insertText', 'c');
        type('insertLineBreak');
        type('insertText', 'd');
      });
      await h.waitForText(page, ' d');
      assert.equal(await quoteLine(page, 3), 'ac ');
      assert.equal(await h.textAt(page, 7, 8, 2), 'd ');
    }, { hasTouch: true });
  });

  test('an input method\'s composed character arrives once', h.needsChromium('CDP'), async () => {
    await withPage('', async (page) => {
      await entryReady(page);
      await page.focus('#keyboard');
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Input.imeSetComposition', { text: 'e', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.imeSetComposition', { text: '\u00e9', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.insertText', { text: '\u00e9' });
      await page.keyboard.type('x');
      await h.waitForText(page, 'x');
      assert.equal(await quoteLine(page, 3), '\u00e9x ');
    });
  });
});

// What build/korvanex writes for the same keys: run in tmux, 80 x 25, in a directory of its own.
function terminalSave(quote, description) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvanex-web-'));
  const session = `korvanex-web-${process.pid}`;
  // A server of its own, so that no other tmux user's sessions meet this one.
  const tmux = (...args) => execFileSync('tmux', ['-L', session, ...args], { encoding: 'utf8' });
  const waitFor = (predicate) => {
    for (let i = 0; i < 200; i++) {
      if (predicate()) return;
      execFileSync('sleep', ['0.05']);
    }
    throw new Error('the terminal program never got there:\n' + tmux('capture-pane', '-p', '-t', session));
  };
  const shows = (text) => () => tmux('capture-pane', '-p', '-t', session).includes(text);
  tmux('new-session', '-d', '-s', session, '-x', '80', '-y', '25', '-c', dir, process.env.KORVANEX_BINARY);
  try {
    waitFor(shows(ENTRY));
    tmux('send-keys', '-t', session, '-l', quote);
    waitFor(shows(quote));
    tmux('send-keys', '-t', session, 'Home');
    waitFor(shows('Solve Quote'));
    tmux('send-keys', '-t', session, 'F7');
    waitFor(shows('Enter Description'));
    tmux('send-keys', '-t', session, '-l', description);
    tmux('send-keys', '-t', session, 'Enter');
    waitFor(() => fs.existsSync(path.join(dir, 'KORVANEX.001')));
    waitFor(shows('SAVED!'));
    return fs.readFileSync(path.join(dir, 'KORVANEX.001'));
  } finally {
    try { tmux('kill-server'); } catch (e) { /* it ended */ }
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

describe('files', () => {
  test('F7 saves into the browser\'s storage: listed, kept over a reload, the terminal\'s bytes', async () => {
    await withPage('', async (page) => {
      await toSolving(page, 'xli uymgo');
      await page.keyboard.press('F7');
      await h.waitForText(page, 'Enter Description for quote :');
      await page.keyboard.type('In the browser');
      await page.keyboard.press('Enter');
      await h.waitForText(page, 'SAVED!    (File Name : KORVANEX.001)');
      await page.waitForSelector('#files li[data-name="KORVANEX.001"]');
      await page.reload();
      await h.started(page);
      const item = page.locator('#files li[data-name="KORVANEX.001"]');
      await item.waitFor();
      assert.equal((await item.locator('.description').textContent()).trim(), 'In the browser');
      // What Download gives (in Chromium; playwright-core has no downloads from Firefox), else
      // what the page stored.
      let bytes;
      if (h.inFirefox) {
        bytes = Buffer.from(await page.evaluate(() => [...window.korvanexTest.module.FS.readFile('/korvanex/KORVANEX.001')]));
      } else {
        const [download] = await Promise.all([page.waitForEvent('download'), item.locator('.download').click()]);
        bytes = fs.readFileSync(await download.path());
      }
      assert.equal(bytes.length, 611);
      assert.deepEqual(bytes, terminalSave('xli uymgo', 'In the browser'));
      // Deleted after a confirmation; a refused one keeps the file. The panel's buttons leave the
      // keys with the program.
      page.once('dialog', (d) => d.dismiss());
      await item.locator('.delete').click();
      assert.equal(await page.locator('#files li[data-name="KORVANEX.001"]').count(), 1);
      await page.keyboard.type('zy');
      await h.waitForScreen(page, (t) => t.split('\n')[6].slice(8, 10) === 'zy', 'the letters typed after the buttons');
      page.once('dialog', (d) => d.accept());
      await item.locator('.delete').click();
      await page.waitForSelector('#files li.empty');
      await page.reload();
      await page.waitForSelector('#files li.empty');
    });
  });

  test('the assist mode\'s solve file outlives the tab: ?r resumes it', async () => {
    await withPage('?a', async (page, context) => {
      await toSolving(page, 'uryyb jbeyq');
      await page.keyboard.press('o');  // b := O
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('l');  // e := L
      await h.waitForText(page, 'uryyO jOLyq');
      // Closed without ending the run, once the solve is written (when keys stop for a moment)
      // and the storage has it.
      // A file is in the page's copy only once the browser's storage has it.
      await page.waitForFunction(() => {
        const { FS } = window.korvanexTest.module;
        const dir = '/korvanex/.local/state/korvanex/solves/';
        try {
          return FS.readdir(dir).some((n) => n[0] !== '.' &&
            new TextDecoder().decode(FS.readFile(dir + n)).includes('letters .O..L'));
        } catch (e) { return false; }
      });
      await page.close();
      const resumed = await h.open(context, server.url, '?r');
      await h.waitForText(resumed, SOLVING);
      assert.equal(await quoteLine(resumed, 11), 'uryyO jOLyq');
      assert.deepEqual(resumed.errors, []);
    });
  });

  // A name the panel would not list (a browser's second download of KORVANEX.001 comes as
  // "KORVANEX (1).001") is stored under the first free number, so that it is listed and deletable.
  for (const [uploaded, stored] of [['KORVANEX.007', 'KORVANEX.007'], ['KORVANEX (1).001', 'KORVANEX.001']]) {
    test(`a quote file from the computer, ${uploaded}, is stored as ${stored} and loaded as /Q= loads it`, h.needsChromium('file choosers'), async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvanex-web-'));
      const file = path.join(dir, uploaded);
      const description = 'Uploaded'.padEnd(58) + '\x1a';
      fs.writeFileSync(file, Buffer.concat([Buffer.from(description, 'latin1'),
        Buffer.from((' uryyb jbeyq'.padEnd(69)) + ' '.repeat(69 * 7), 'latin1')]));
      try {
        await withPage('?a', async (page) => {
          await entryReady(page);
          await page.setInputFiles('#upload', file);
          await page.waitForURL(new RegExp(`\\?a&q=${stored.replace('.', '\\.')}$`));
          await h.started(page);
          await h.waitForText(page, 'uryyb jbeyq');
          await page.locator(`#files li[data-name="${stored}"]`).waitFor();
        });
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }

  test('several files chosen at once: the quote files stored and listed, the others refused with the loader\'s reason', h.needsChromium('file choosers'), async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvanex-web-'));
    const quote = (text) => Buffer.concat([Buffer.from(text.padEnd(58) + '\x1a', 'latin1'), Buffer.from(' ab'.padEnd(69 * 8), 'latin1')]);
    const files = { 'one.001': quote('First'), 'KORVANEX.005': quote('Fifth'),
      'noise.bin': Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0, 1, 2, 3, 0xff, 0xfe]), 'empty.txt': Buffer.alloc(0) };
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
    try {
      await withPage('', async (page) => {
        await entryReady(page);
        await page.setInputFiles('#upload', Object.keys(files).map((n) => path.join(dir, n)));
        await page.waitForFunction(() => document.getElementById('upload-result').textContent !== '');
        const said = await page.textContent('#upload-result');
        assert.match(said, /one\.001 was added as KORVANEX\.001\./);
        assert.match(said, /KORVANEX\.005 was added\./);
        assert.match(said, /noise\.bin was not added: not a quote file: it ends after 10 bytes, before the end-of-description mark\./);
        assert.match(said, /empty\.txt was not added: not a quote file: it is empty\./);
        assert.deepEqual(await page.$$eval('#files li[data-name]', (items) => items.map((li) => li.dataset.name)), ['KORVANEX.001', 'KORVANEX.005']);
        assert.equal(new URL(page.url()).search, '', 'no run started');
        // Open starts a run with the file loaded.
        await page.click('#files li[data-name="KORVANEX.005"] .open');
        await page.waitForURL(/\?q=KORVANEX\.005$/);
        await h.started(page);
        await h.waitForScreen(page, (t) => t.split('\n')[6].slice(8, 11) === 'ab ', 'the loaded quote');
      });
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a ?q= that does not load: the reason, and a start without it instead of the same failure', async () => {
    const context = await browser.newContext();
    try {
      await h.askForHooks(context);
      const page = await context.newPage();
      await page.goto(server.url + '?q=KORVANEX.009');
      await page.waitForSelector('#end:not([hidden])');
      assert.match(await page.textContent('#end-title'), /could not load KORVANEX\.009/);
      assert.match(await page.textContent('#end-detail'), /KORVANEX\.009: No such file or directory/);
      await page.click('#end-actions button');
      await page.waitForURL((url) => url.search === '');
      await h.started(page);
      await entryReady(page);
    } finally {
      await context.close();
    }
  });
});

describe('options and the end', () => {
  test('?a: the highlight follows the current letter and a click, F2 analyses and gives the screen back', async () => {
    await withPage('?a', async (page) => {
      await toSolving(page, 'uryyb jbeyq');
      const marks = async () => {
        let m = '';
        for (let c = 0; c < 11; c++) m += (await h.attrAt(page, 6, 8 + c)) === 0x30 ? 'H' : '.';
        return m;
      };
      const waitMarks = async (want) => {
        for (let i = 0; i < 100 && (await marks()) !== want; i++) await page.waitForTimeout(20);
        assert.equal(await marks(), want);
      };
      await waitMarks('....H..H...');
      await page.keyboard.press('ArrowDown');
      await waitMarks('........H..');
      // A click on a quote letter selects its cipher letter.
      assert.equal(await page.evaluate(() => window.korvanexTest.mouseReporting()), true, 'the program asks for the mouse');
      const cell = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { x: r.left + (8 + 1.5) * r.width / 80, y: r.top + 6.5 * r.height / 25 };
      });
      await page.mouse.click(cell.x, cell.y);  // the r of uryyb
      await waitMarks('.H.........');
      // And one on a letter entry of the tally: the e of " 1 e=".
      const rows = (await h.screenText(page)).split('\n');
      const row = rows.findIndex((r, i) => i > 15 && r.includes(' e='));
      const col = rows[row].indexOf(' e=') + 1;
      const entry = await page.evaluate(([r, c]) => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { x: box.left + (c + 0.5) * box.width / 80, y: box.top + (r + 0.5) * box.height / 25 };
      }, [row, col]);
      await page.mouse.click(entry.x, entry.y);
      await waitMarks('........H..');
      const before = await h.screenText(page);
      await page.keyboard.press('F2');
      await h.waitForText(page, 'Analysis of the cipher text');
      await page.keyboard.press('Enter');  // closes it, and on the solving screen changes nothing
      await h.waitForScreen(page, (t) => t === before, 'the screen as before');
      // A letter that closes the window assigns as well.
      await page.keyboard.press('F2');
      await h.waitForText(page, 'Analysis of the cipher text');
      await page.keyboard.press('q');
      await h.waitForText(page, 'uryyb jbQyq');
    });
  });

  test('?a: the buttons F4, End and F5, and ?r ticks the assist mode it implies', async () => {
    await withPage('?a', async (page) => {
      await toSolving(page, 'uryyb jbeyq');
      const before = await h.screenText(page);
      const marks = async () => {
        let m = '';
        for (let c = 0; c < 11; c++) m += (await h.attrAt(page, 6, 8 + c)) === 0x30 ? 'H' : '.';
        return m;
      };
      assert.equal(await marks(), '....H..H...');
      await page.click('#keys button[data-key="F4"]');
      await h.waitForText(page, 'Runs');
      // End closes the key window and moves on as well.
      await page.click('#keys button[data-key="End"]');
      await h.waitForScreen(page, (t) => !t.includes('Runs'), 'the key window closed by a key');
      for (let i = 0; i < 100 && (await marks()) === '....H..H...'; i++) await page.waitForTimeout(20);
      assert.equal(await marks(), '........H..', 'End moved to the next letter without an assignment');
      assert.equal(await h.screenText(page), before, 'End only moved the cursor');
      // F5: the pencil view, the cipher under the letters found; a capital pencils a letter in.
      await page.keyboard.press('Shift+L');
      await page.click('#keys button[data-key="F5"]');
      await h.waitForText(page, 'Pencil: each cipher letter under its letter');
      assert.equal(await h.textAt(page, 5, 8, 11), '        L  ');
      assert.equal(await h.textAt(page, 6, 8, 11), 'uryyb jbeyq');
      assert.equal(await h.attrAt(page, 5, 16), 0x3E, 'pencilled in, under the cursor');
      await page.keyboard.press('F5');  // the program's in the assist mode, not the browser's reload
      await h.waitForText(page, 'uryyb jbLyq');
      assert.equal(await h.attrAt(page, 6, 16), 0x3E);
    });
    // No solve is kept here, so this run ends at once; the settings are filled in all the same.
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(server.url + '?r');
      await page.waitForSelector('#end:not([hidden])');
      assert.equal(await page.evaluate(() => document.getElementById('settings').elements.a.checked), true);
    } finally {
      await context.close();
    }
  });

  test('?a: help pages three and four and the pattern words speak of the page, not a command line', async () => {
    await withPage('?a', async (page) => {
      await toSolving(page, 'uryyb jbeyq');
      await page.keyboard.press('F1');
      await h.waitForText(page, 'Page Address :');
      await page.keyboard.press('PageDown');
      await page.keyboard.press('PageDown');
      const help = await h.waitForText(page, 'Assist Mode :');
      assert.match(help, /\?a in the page's address {4}\(\?r resumes the last solve\)/);
      assert.doesNotMatch(help, /--solves|\/A|\/R/);
      await page.keyboard.press('Escape');
      const puzzles = await h.waitForText(page, 'Puzzles to solve :');
      assert.match(puzzles, /\?n in the page's address/);
      assert.doesNotMatch(puzzles, /KORVANEX_QUOTES|apt install/);
      await page.keyboard.press('Escape');
      await h.waitForText(page, SOLVING);
      await page.keyboard.press('F2');
      await h.waitForText(page, 'Analysis of the cipher text');
      for (const title of ['Repeated sequences', 'Contacts and likely vowels', 'Pattern words']) {
        await page.keyboard.press('PageDown');
        await h.waitForText(page, title);
      }
      const patterns = await h.waitForText(page, 'uryyb');
      assert.match(patterns, /The web edition has no word list: the letter patterns only\./);
      assert.doesNotMatch(patterns, /apt install/);
    });
  });

  test('?help: the opening titles, then the help screen (Ctrl+A moves on)', async () => {
    await withPage('?help', async (page) => {
      await h.waitForText(page, 'Presenting');
      await page.keyboard.press('Control+a');
      await h.waitForText(page, 'GLYPHWRIGHT');
      await page.keyboard.press('Control+a');
      await h.waitForText(page, 'Page Address :', 10000);
    });
  });

  test('Esc ends the run; starting again is a fresh run with the files kept', async () => {
    await withPage('', async (page) => {
      await toSolving(page, 'ab');
      await page.keyboard.press('F7');
      await h.waitForText(page, 'Enter Description');
      await page.keyboard.press('Enter');
      await h.waitForText(page, 'SAVED!');
      await h.waitForText(page, 'F1=Help');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#end:not([hidden])');
      assert.match(await page.textContent('#end-title'), /has ended/);
      await page.click('#end-actions button');
      await h.started(page);
      await entryReady(page);
      assert.equal(await quoteLine(page, 2), '  ');
      await page.locator('#files li[data-name="KORVANEX.001"]').waitFor();
    });
  });

  test('the settings start a new run with their options', async () => {
    await withPage('', async (page) => {
      await entryReady(page);
      await page.check('#settings input[name=m]');
      await page.check('#settings input[name=a]');
      await page.click('#settings button[type=submit]');
      await page.waitForURL(/\?m&a$/);
      await h.started(page);
      await entryReady(page);
      assert.equal(await page.isChecked('#settings input[name=m]'), true);
      assert.equal(await h.textAt(page, 3, 0, 80), ' '.repeat(80));
    });
  });

  test('opened from the disk, the page says it must be served rather than stay blank', async () => {
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto('file://' + path.join(h.site(), 'index.html'));
      await page.waitForSelector('#end:not([hidden])');
      assert.match(await page.textContent('#end-title'), /does not run from a file/);
      assert.match(await page.textContent('#end-detail'), /web server/);
      const box = await page.locator('#screen').boundingBox();
      assert.ok(Math.abs(box.width / box.height - 720 / 400) < 0.01, 'the message on the screen\'s place');
    } finally {
      await context.close();
    }
  });

  test('a failure shows a message, not a blank page', async () => {
    await withPage('', async (page) => {
      await entryReady(page);
      await page.evaluate(() => setTimeout(() => { throw new Error('something broke'); }));
      await page.waitForSelector('#end:not([hidden])');
      assert.match(await page.textContent('#end-detail'), /something broke/);
      page.errors.length = 0;
    });
  });
});
