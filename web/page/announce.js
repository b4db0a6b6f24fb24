// What a screen reader is told when the screen changes: the change in words, without the frame
// and shade characters that draw the PC's windows. A character typed into the quote, the letters
// a solving step assigned ("x is E"), or else the text of the rows that changed (a window or a
// message that opened).
const DRAWING = /[\u2500-\u259f\u25a0-\u25ff]/g;

export const words = (text) => text.replace(DRAWING, ' ').replace(/\s+/g, ' ').trim();

const isLower = (ch) => /^[a-z]$/.test(ch);
const isUpper = (ch) => /^[A-Z]$/.test(ch);

// The announcement for a change of the screen from the rows `before` to `after` (arrays of row
// text), or '' for nothing worth saying. `quote` is where the quote's letters stand.
export function describeChange(before, after, quote) {
  if (!before.length) return '';  // the first screen is in the page's text; nothing changed yet
  const changes = [];
  for (let r = 0; r < after.length; r++) {
    const a = [...(before[r] || '')];
    const b = [...after[r]];
    for (let c = 0; c < Math.max(a.length, b.length); c++) {
      const was = a[c] || ' ';
      const now = b[c] || ' ';
      if (was !== now) changes.push({ r, c, was, now });
    }
  }
  if (!changes.length) return '';
  const inQuote = changes.filter(({ r, c }) => r >= quote.top && r < quote.top + quote.rows &&
    c >= quote.left && c < quote.left + quote.width);
  // Letters of the quote that became capitals, or lower case again: assignments.
  if (inQuote.length && inQuote.every(({ was, now }) => (isLower(was) || isUpper(was)) && (isLower(now) || isUpper(now)))) {
    const said = new Map();
    for (const { was, now } of inQuote) {
      if (isLower(was)) said.set(was, `${was} is ${now}`);
      else if (isLower(now)) said.set(now, `${now} is free`);
      else said.set(was, `${was} is now ${now}`);
    }
    if (said.size <= 3) return [...said.values()].join(', ');
  }
  // Characters typed into the quote (the tally beneath follows them), or one taken away.
  if (inQuote.length && changes.length - inQuote.length < 40) {
    if (inQuote.every(({ was }) => was === ' ')) return inQuote.map(({ now }) => now).join('');
    if (inQuote.length === 1 && inQuote[0].now === ' ') return `${inQuote[0].was} deleted`;
  }
  const rows = [...new Set(changes.map(({ r }) => r))];
  return words(rows.map((r) => after[r]).join(' ')).slice(0, 400);
}
