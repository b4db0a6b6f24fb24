// The page's key mapping under node, without a browser: which keydowns the program takes and as
// what, over the tables the build wrote from the program's own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const site = process.env.KORVANEX_SITE;
if (!site) throw new Error('KORVANEX_SITE must name the built site (make web)');
const load = (name) => import(pathToFileURL(path.join(site, name)).href);
const { eventForKeydown } = await load('keymap.js');
const { TERM_KEY, MODS } = await load('tables.js');

// A keydown as the browser reports it: "Control+Shift+v" gives key "v" with Ctrl and Shift held.
function keydown(press, extra = {}) {
  const parts = press.split('+');
  const key = parts.pop();
  const held = new Set(parts);
  return {
    key, code: /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : key,
    ctrlKey: held.has('Control'), shiftKey: held.has('Shift'), altKey: held.has('Alt'), metaKey: held.has('Meta'),
    isComposing: false, getModifierState: (m) => m === 'AltGraph' && held.has('AltGraph'), ...extra,
  };
}
const ch = (c, mods = 0) => ({ key: TERM_KEY.char, value: c.codePointAt(0), mods });
const fn = (n) => ({ key: TERM_KEY.function, value: n, mods: 0 });

const cases = [
  // What the program takes.
  ['a', {}, ch('a')], ['Shift+A', {}, ch('A')], ['é', {}, ch('é')], [' ', {}, ch(' ')],
  ['Enter', {}, { key: TERM_KEY.enter, value: 0, mods: 0 }],
  ['Tab', {}, ch('\t')], ['Shift+Tab', {}, ch('\t', MODS.shift)], ['Escape', {}, ch('\x1b')],
  ['Control+ArrowLeft', {}, { key: TERM_KEY.left, value: 0, mods: MODS.ctrl }],
  ['Home', {}, { key: TERM_KEY.home, value: 0, mods: 0 }], ['Backspace', {}, { key: TERM_KEY.backspace, value: 0, mods: 0 }],
  ['F1', {}, fn(1)], ['F2', {}, fn(2)], ['F3', {}, fn(3)], ['F4', {}, fn(4)], ['F7', {}, fn(7)], ['F10', {}, fn(10)],
  ['Alt+d', { assist: true }, ch('d', MODS.alt)], ['F5', { assist: true }, fn(5)],
  ['Control+a', { pauseKeys: true }, ch('\x01')], ['Control+c', { pauseKeys: true }, ch('\x03')],
  // AltGr's characters are characters.
  ['Control+Alt+AltGraph+@', {}, ch('@')],
  // What the browser keeps: paste, copy, find, address bar, reload, zoom, tabs, history, devtools.
  ['Control+v', {}, null], ['Control+Shift+V', {}, null], ['Shift+Insert', {}, null], ['Control+c', {}, null],
  ['Control+a', {}, null], ['Control+f', {}, null], ['Control+l', {}, null], ['Control+t', {}, null],
  ['Control+w', {}, null], ['Control+-', {}, null], ['Control+=', {}, null], ['Control+2', {}, null],
  ['Control+f', { pauseKeys: true }, null], ['Alt+d', {}, null], ['Alt+ArrowLeft', {}, null],
  ['Control+PageDown', {}, null], ['Control+Tab', {}, null], ['Meta+a', {}, null],
  ['F5', {}, null], ['Control+F5', { assist: true }, null], ['F6', {}, null], ['F11', {}, null], ['F12', {}, null], ['Shift+F10', {}, null],
  ['Dead', {}, null], ['Unidentified', {}, null],
];

test('keydowns the program takes, and those it leaves to the browser', () => {
  for (const [press, context, want] of cases)
    assert.deepEqual(eventForKeydown(keydown(press), context), want, `${press} ${JSON.stringify(context)}`);
});

test('a key held during an input method\'s composition is the method\'s', () => {
  assert.equal(eventForKeydown(keydown('a', { isComposing: true })), null);
});
