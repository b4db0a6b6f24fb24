// Which browser key events the program takes, and as what: a key as the console's decoder names
// it (its key, character or function number, modifiers). Everything else is left to the browser.
// Pure, over the tables the build writes from the program's own.
import { BROWSER_KEYS, MODS, PAUSE_KEYS, TERM_KEY } from './tables.js';

export function modifiersOf(e) {
  return (e.shiftKey ? MODS.shift : 0) | (e.altKey ? MODS.alt : 0) | (e.ctrlKey ? MODS.ctrl : 0);
}

export const charEvent = (ch, mods = 0) => ({ key: TERM_KEY.char, value: ch.codePointAt(0), mods });
export const namedEvent = (key, value = 0) => ({ key, value, mods: 0 });

// The event for a keydown, or null for one the browser keeps. `context.assist`: Alt with a letter
// goes to a cipher letter, and F5 shows the pencil view (elsewhere it reloads the page);
// `context.pauseKeys`: a timed pause watches for Ctrl+A and Ctrl+C.
export function eventForKeydown(e, context = {}) {
  if (e.metaKey || e.isComposing) return null;
  const mods = modifiersOf(e);
  if (e.key === 'F5' && mods === 0 && context.assist) return namedEvent(TERM_KEY.function, 5);
  const named = Object.hasOwn(BROWSER_KEYS, e.key) ? BROWSER_KEYS[e.key] : null;
  if (named) return named.taken.includes(mods) ? { key: named.key, value: named.value, mods } : null;
  if ([...e.key].length !== 1) return null;
  // AltGr's characters come with Ctrl and Alt both held; Shift is in the character itself.
  if (e.getModifierState && e.getModifierState('AltGraph')) return charEvent(e.key);
  const withoutShift = mods & ~MODS.shift;
  if (withoutShift === 0) return charEvent(e.key);
  const lower = e.key.toLowerCase();
  if (withoutShift === MODS.ctrl && context.pauseKeys && PAUSE_KEYS.includes(lower))
    return { key: TERM_KEY.char, value: lower.charCodeAt(0) - 96, mods: 0 };
  // The letter's key, whatever character the layout gives with Alt.
  const letter = /^Key([A-Z])$/.exec(e.code || '');
  if (withoutShift === MODS.alt && context.assist && letter) return charEvent(letter[1].toLowerCase(), MODS.alt);
  return null;
}
