// The page's keyboard, buttons, paste and copy, as the events the program's console takes. Keys
// reach the program only while the screen (a text field over it) has the focus; the browser
// keeps every key the program does not take, and F6 hands the focus to the page.
import { charEvent, eventForKeydown, namedEvent } from './keymap.js';
import { TERM_KEY } from './tables.js';

export const FOCUS_KEY = 'F6';

// Buttons for the keys a browser keeps for itself or a phone lacks, in the order of the help's
// function keys. More buttons (of the page's own) go after them in the same row.
const BUTTONS = [
  ['Esc', charEvent('\x1b')], ['Home', namedEvent(TERM_KEY.home)],
  ['F1', namedEvent(TERM_KEY.function, 1)], ['F2', namedEvent(TERM_KEY.function, 2)],
  ['F3', namedEvent(TERM_KEY.function, 3)], ['F4', namedEvent(TERM_KEY.function, 4)],
  ['F5', namedEvent(TERM_KEY.function, 5)], ['F7', namedEvent(TERM_KEY.function, 7)],
  ['F10', namedEvent(TERM_KEY.function, 10)],
  ['End', namedEvent(TERM_KEY.end)], ['PgUp', namedEvent(TERM_KEY.pgUp)], ['PgDn', namedEvent(TERM_KEY.pgDn)],
  ['\u2190', namedEvent(TERM_KEY.left), 'Left'], ['\u2191', namedEvent(TERM_KEY.up), 'Up'],
  ['\u2193', namedEvent(TERM_KEY.down), 'Down'], ['\u2192', namedEvent(TERM_KEY.right), 'Right'],
];

// Wires `keyboard` (the screen's text field) and the buttons in `buttonRow` to `send(event)`.
// `context()` says what the program takes now (see eventForKeydown); `quoteText()` is what
// Ctrl+C copies when nothing is selected.
export function attachInput({ keyboard, buttonRow, send, context, quoteText }) {
  keyboard.addEventListener('keydown', (e) => {
    if (e.key === FOCUS_KEY && !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) {
      e.preventDefault();
      const first = buttonRow.querySelector('button');
      if (first) first.focus();
      return;
    }
    if (e.keyCode === 229) return;  // an input method's: its text comes with compositionend
    const event = eventForKeydown(e, context());
    if (!event) return;
    e.preventDefault();
    send(event);
  });
  keyboard.addEventListener('paste', (e) => {
    const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    e.preventDefault();
    if (text) send({ paste: text });
  });
  // Ctrl+C, or the menu's Copy: the quote as the screen shows it. Nothing else of the page can be
  // selected while the screen has the focus (the field's own blank does not count).
  const copy = (e) => {
    e.preventDefault();
    e.clipboardData.setData('text/plain', quoteText());
  };
  keyboard.addEventListener('copy', copy);
  keyboard.addEventListener('cut', copy);

  // Characters that reach the field without a keydown the page took: a touch keyboard's, and an
  // input method's once composed. The field holds one blank, selected, so that a touch keyboard's
  // Backspace has something to delete and reports it, and so that it shows no caret: a caret
  // would blink, and keep the page busy, while nothing happens.
  const reset = () => { keyboard.value = ' '; keyboard.setSelectionRange(0, 1); };
  reset();
  // A click or tap in the field puts a caret where it lands: the blank is selected again.
  const reselect = () => {
    if (keyboard.selectionStart !== 0 || keyboard.selectionEnd !== 1 || keyboard.value !== ' ') reset();
  };
  for (const type of ['focus', 'mouseup', 'touchend']) keyboard.addEventListener(type, reselect);
  let composed = null;  // some browsers report a composition's text once more after its end
  keyboard.addEventListener('input', (e) => {
    if (e.isComposing) return;
    const repeat = composed !== null && e.data === composed;
    composed = null;
    if (repeat) { reset(); return; }
    if (e.inputType === 'insertText' && e.data) for (const ch of e.data) send(charEvent(ch));
    else if (e.inputType === 'deleteContentBackward') send(namedEvent(TERM_KEY.backspace));
    else if (e.inputType === 'insertLineBreak') send(namedEvent(TERM_KEY.enter));
    reset();
  });
  keyboard.addEventListener('compositionend', (e) => {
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
    // A click keeps the focus where it was, so that typing goes on to the program; from the
    // keyboard the button takes the focus as any button does.
    b.addEventListener('pointerdown', (e) => e.preventDefault());
    b.addEventListener('click', () => send(event));
    buttonRow.appendChild(b);
  }
}
