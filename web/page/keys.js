// The page's keyboard, buttons, paste and input methods, as the events the program's console
// takes: a key as the terminal's decoder names it (its key, character or function number,
// modifiers), or pasted text. The program's console turns them into BIOS codes with the
// terminal's own tables.
'use strict';

// The terminal console's key names (TermKey) and modifier bits.
const TermKey = {
  char: 0, up: 1, down: 2, left: 3, right: 4, home: 5, end: 6, pgUp: 7, pgDn: 8, insert: 9,
  delete: 10, backTab: 11, backspace: 12, enter: 13, function: 14,
};
const Mod = { shift: 1, alt: 2, ctrl: 4 };

const NAMED = {
  ArrowUp: TermKey.up, ArrowDown: TermKey.down, ArrowLeft: TermKey.left, ArrowRight: TermKey.right,
  Home: TermKey.home, End: TermKey.end, PageUp: TermKey.pgUp, PageDown: TermKey.pgDn,
  Insert: TermKey.insert, Delete: TermKey.delete, Backspace: TermKey.backspace,
  Enter: TermKey.enter,
};

// Ctrl with a key that is no letter: the control byte a terminal sends for it.
const CTRL_BYTES = { '@': 0, '2': 0, ' ': 0, '[': 27, '\\': 28, ']': 29, '^': 30, '6': 30, '-': 31, '_': 31 };

function modifiers(e) {
  return (e.shiftKey ? Mod.shift : 0) | (e.altKey ? Mod.alt : 0) | (e.ctrlKey ? Mod.ctrl : 0);
}

function charEvent(ch, mods = 0) { return { key: TermKey.char, value: ch.codePointAt(0), mods }; }

// The event for a keydown, or null for a key the program does not take (left to the browser).
function eventForKeydown(e) {
  const mods = modifiers(e);
  if (e.key in NAMED) return { key: NAMED[e.key], value: 0, mods };
  if (e.key === 'Tab') return e.shiftKey ? { key: TermKey.backTab, value: 0, mods: 0 } : charEvent('\t', mods & ~Mod.shift);
  if (e.key === 'Escape') return charEvent('\x1b');
  const fn = /^F([1-9]|1[0-2])$/.exec(e.key);
  if (fn) return { key: TermKey.function, value: Number(fn[1]), mods };
  if ([...e.key].length !== 1) return null;
  // Shift is in the character itself; AltGr's characters come with Ctrl and Alt both held.
  if (e.ctrlKey && e.altKey && e.getModifierState && e.getModifierState('AltGraph')) return charEvent(e.key);
  if (e.ctrlKey) {
    const lower = e.key.toLowerCase();
    let byte = null;
    if (lower >= 'a' && lower <= 'z') byte = lower.charCodeAt(0) - 96;
    else if (e.key in CTRL_BYTES) byte = CTRL_BYTES[e.key];
    if (byte === null) return null;
    return { key: TermKey.char, value: byte, mods: e.altKey ? Mod.alt : 0 };
  }
  return charEvent(e.key, e.altKey ? Mod.alt : 0);
}

// Buttons for the keys a browser keeps for itself or a phone lacks.
const BUTTONS = [
  ['Esc', charEvent('\x1b')], ['Home', { key: TermKey.home, value: 0, mods: 0 }],
  ['F1', { key: TermKey.function, value: 1, mods: 0 }], ['F2', { key: TermKey.function, value: 2, mods: 0 }],
  ['F3', { key: TermKey.function, value: 3, mods: 0 }], ['F7', { key: TermKey.function, value: 7, mods: 0 }],
  ['F4', { key: TermKey.function, value: 4, mods: 0 }], ['F5', { key: TermKey.function, value: 5, mods: 0 }],
  ['F10', { key: TermKey.function, value: 10, mods: 0 }],
  ['End', { key: TermKey.end, value: 0, mods: 0 }], ['PgUp', { key: TermKey.pgUp, value: 0, mods: 0 }],
  ['PgDn', { key: TermKey.pgDn, value: 0, mods: 0 }],
  ['\u2190', { key: TermKey.left, value: 0, mods: 0 }, 'Left'], ['\u2191', { key: TermKey.up, value: 0, mods: 0 }, 'Up'],
  ['\u2193', { key: TermKey.down, value: 0, mods: 0 }, 'Down'], ['\u2192', { key: TermKey.right, value: 0, mods: 0 }, 'Right'],
];

// Wires the page's input to `send(event)`: the document's keys while no form field has them,
// the buttons in `buttonRow`, and `sink`, the text field that takes a touch keyboard's and an
// input method's characters.
function attachInput({ sink, buttonRow, send }) {
  const inForm = (target) => target !== sink && target instanceof HTMLElement &&
    (target.closest('input, textarea, select, button, dialog, a[href]') !== null);

  document.addEventListener('keydown', (e) => {
    if (inForm(e.target) || e.metaKey || e.isComposing || e.keyCode === 229) return;
    const event = eventForKeydown(e);
    if (!event) return;
    e.preventDefault();
    send(event);
  });
  document.addEventListener('paste', (e) => {
    if (inForm(e.target)) return;
    const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    e.preventDefault();
    if (text) send({ paste: text });
  });
  // Characters that reach the text field without a keydown the page took: a touch keyboard's,
  // and an input method's once composed. The field keeps one blank before the caret, so that a
  // touch keyboard's Backspace has something to delete and reports it.
  const reset = () => { sink.value = ' '; sink.setSelectionRange(1, 1); };
  reset();
  let composed = null;  // some browsers report a composition's text once more after its end
  sink.addEventListener('input', (e) => {
    if (e.isComposing) return;
    const repeat = composed !== null && e.data === composed;
    composed = null;
    if (repeat) { reset(); return; }
    if (e.inputType === 'insertText' && e.data) for (const ch of e.data) send(charEvent(ch));
    else if (e.inputType === 'deleteContentBackward') send({ key: TermKey.backspace, value: 0, mods: 0 });
    else if (e.inputType === 'insertLineBreak') send({ key: TermKey.enter, value: 0, mods: 0 });
    reset();
  });
  sink.addEventListener('compositionend', (e) => {
    for (const ch of e.data || '') send(charEvent(ch));
    composed = e.data || null;
    reset();
  });

  for (const [label, event, name] of BUTTONS) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.dataset.key = name || label;
    if (name) b.setAttribute('aria-label', name);
    // The button keeps the focus off itself, so typing goes on to the program.
    b.addEventListener('pointerdown', (e) => e.preventDefault());
    b.addEventListener('click', () => send(event));
    buttonRow.appendChild(b);
  }
}

window.KorvanexKeys = { attachInput, eventForKeydown, TermKey };
