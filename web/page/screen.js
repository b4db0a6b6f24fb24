// The PC's text screen on a canvas: 80 x 25 cells in the VGA palette, box drawing, blocks and
// shades drawn as shapes so that neighbouring cells join without gaps, the other glyphs in the
// system's monospace font. The canvas has one pixel per device pixel, so it stays sharp at any zoom.
import { GLYPHS, PALETTE } from './tables.js';

export const COLS = 80;
export const ROWS = 25;
const GLYPH = [...GLYPHS];

// Arms of the box-drawing bytes 0xB3 to 0xDA: up, right, down, left; 1 single, 2 double.
const BOX = {
  0xB3: [1, 0, 1, 0], 0xB4: [1, 0, 1, 1], 0xB5: [1, 0, 1, 2], 0xB6: [2, 0, 2, 1],
  0xB7: [0, 0, 2, 1], 0xB8: [0, 0, 1, 2], 0xB9: [2, 0, 2, 2], 0xBA: [2, 0, 2, 0],
  0xBB: [0, 0, 2, 2], 0xBC: [2, 0, 0, 2], 0xBD: [2, 0, 0, 1], 0xBE: [1, 0, 0, 2],
  0xBF: [0, 0, 1, 1], 0xC0: [1, 1, 0, 0], 0xC1: [1, 1, 0, 1], 0xC2: [0, 1, 1, 1],
  0xC3: [1, 1, 1, 0], 0xC4: [0, 1, 0, 1], 0xC5: [1, 1, 1, 1], 0xC6: [1, 2, 1, 0],
  0xC7: [2, 1, 2, 0], 0xC8: [2, 2, 0, 0], 0xC9: [0, 2, 2, 0], 0xCA: [2, 2, 0, 2],
  0xCB: [0, 2, 2, 2], 0xCC: [2, 2, 2, 0], 0xCD: [0, 2, 0, 2], 0xCE: [2, 2, 2, 2],
  0xCF: [1, 2, 0, 2], 0xD0: [2, 1, 0, 1], 0xD1: [0, 2, 1, 2], 0xD2: [0, 1, 2, 1],
  0xD3: [2, 1, 0, 0], 0xD4: [1, 2, 0, 0], 0xD5: [0, 2, 1, 0], 0xD6: [0, 1, 2, 0],
  0xD7: [2, 1, 2, 1], 0xD8: [1, 2, 1, 2], 0xD9: [1, 0, 0, 1], 0xDA: [0, 1, 1, 0],
};

// How a monochrome display shows an attribute: foreground, background, underline.
function monoLook(attr) {
  const fg = attr & 7;
  const bg = (attr >> 4) & 7;
  const bright = (attr & 8) !== 0;
  const [black, grey, white] = [PALETTE[0], PALETTE[7], PALETTE[15]];
  if (bg === 7) return { fg: black, bg: grey, underline: false };
  if (fg === 0) return { fg: black, bg: black, underline: false };
  return { fg: bright ? white : grey, bg: black, underline: fg === 1 && bg === 0 };
}

function colourLook(attr) {
  return { fg: PALETTE[attr & 15], bg: PALETTE[(attr >> 4) & 7], underline: false };
}

export class CanvasScreen {
  // `changed(screen)` runs once the frame that shows a changed screen has been painted, so
  // that what follows it (the page's text of the screen) never delays that frame.
  constructor(canvas, cursor, changed) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.cursorEl = cursor;
    this.changed = changed;
    this.glyphs = GLYPH;
    this.cells = new Uint8Array(COLS * ROWS * 2);
    for (let i = 0; i < this.cells.length; i += 2) { this.cells[i] = 32; this.cells[i + 1] = 7; }
    this.mode = 3;
    this.cursor = { row: 0, col: 0, visible: false, start: 6, end: 7 };
    this.xs = [];
    this.ys = [];
  }

  // The canvas's size in device pixels for its size on the page; everything is drawn again.
  resize(cssWidth, cssHeight) {
    const ratio = window.devicePixelRatio || 1;
    this.canvas.style.width = cssWidth + 'px';
    this.canvas.style.height = cssHeight + 'px';
    this.canvas.width = Math.max(COLS, Math.round(cssWidth * ratio));
    this.canvas.height = Math.max(ROWS, Math.round(cssHeight * ratio));
    for (let c = 0; c <= COLS; c++) this.xs[c] = Math.round(c * this.canvas.width / COLS);
    for (let r = 0; r <= ROWS; r++) this.ys[r] = Math.round(r * this.canvas.height / ROWS);
    this.cssRatio = cssWidth / this.canvas.width;
    // One line weight for every cell, from the cell's height before rounding: rows of unequal
    // heights would otherwise draw some frames thicker than others.
    const h = this.canvas.height / ROWS;
    this.line = Math.max(1, Math.round(h / 16));
    this.font = `${Math.round(h * 0.85)}px "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace`;
    this.drawAll();
    this.warmGlyphs();
  }

  // Every glyph drawn once at this size while the page is idle, so that the first key to show a
  // letter does not wait for the font to render it.
  warmGlyphs() {
    const later = window.requestIdleCallback || ((f) => setTimeout(f, 50));
    later(() => {
      const scratch = document.createElement('canvas');
      scratch.width = scratch.height = 64;
      const ctx = scratch.getContext('2d');
      ctx.font = this.font;
      for (const ch of this.glyphs) ctx.fillText(ch, 0, 32);
    });
  }

  // Screen memory as the program left it; only the cells that changed are drawn.
  update(cells, cursor, mode) {
    const modeChanged = mode !== this.mode;
    this.mode = mode;
    let changed = modeChanged;
    for (let i = 0; i < cells.length; i += 2) {
      if (!modeChanged && cells[i] === this.cells[i] && cells[i + 1] === this.cells[i + 1]) continue;
      this.cells[i] = cells[i];
      this.cells[i + 1] = cells[i + 1];
      changed = true;
      if (!modeChanged) this.drawCell(i >> 1);
    }
    if (modeChanged) this.drawAll();
    this.cursor = cursor;
    this.placeCursor();
    if (changed) this.scheduleText();
    return changed;
  }

  scheduleText() {
    if (this.textPending) return;
    this.textPending = true;
    requestAnimationFrame(() => setTimeout(() => {
      this.textPending = false;
      this.changed(this);
    }));
  }

  // The screen's characters, one line per row with trailing blanks dropped.
  text() { return this.rowsText().join('\n'); }
  rowsText() {
    const lines = [];
    for (let r = 0; r < ROWS; r++) lines.push(this.rowText(r, 0, COLS).replace(/[ \u00a0]+$/, ''));
    return lines;
  }
  rowText(row, col, width) {
    let line = '';
    for (let c = col; c < col + width; c++) line += this.glyphs[this.cells[(row * COLS + c) * 2]];
    return line;
  }

  look(attr) { return this.mode === 7 ? monoLook(attr) : colourLook(attr); }

  // The cell under a point of the canvas given in CSS pixels, or null outside it.
  cellAt(cssX, cssY) {
    const x = cssX / this.cssRatio;
    const y = cssY / this.cssRatio;
    const col = this.xs.findIndex((edge, i) => i > 0 && x < edge) - 1;
    const row = this.ys.findIndex((edge, i) => i > 0 && y < edge) - 1;
    if (col < 0 || row < 0) return null;
    return { row, col };
  }

  drawAll() {
    if (!this.xs.length) return;
    for (let i = 0; i < COLS * ROWS; i++) this.drawCell(i);
    this.placeCursor();
  }

  drawCell(index) {
    if (!this.xs.length) return;
    const row = Math.floor(index / COLS);
    const col = index % COLS;
    const x = this.xs[col];
    const y = this.ys[row];
    const w = this.xs[col + 1] - x;
    const h = this.ys[row + 1] - y;
    const byte = this.cells[index * 2];
    const look = this.look(this.cells[index * 2 + 1]);
    const ctx = this.ctx;
    ctx.fillStyle = look.bg;
    ctx.fillRect(x, y, w, h);
    ctx.fillStyle = look.fg;
    if (!this.drawShape(byte, x, y, w, h, look)) {
      const ch = this.glyphs[byte];
      if (ch !== ' ' && ch !== '\u00a0') {
        ctx.font = this.font;
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.fillText(ch, x + w / 2, y + h * 0.55, w);
      }
    }
    if (look.underline) ctx.fillRect(x, y + h - this.line * 2, w, this.line);
  }

  // Shades, blocks and box drawing as filled shapes; false for any other byte.
  drawShape(byte, x, y, w, h, look) {
    const ctx = this.ctx;
    if (byte >= 0xB0 && byte <= 0xB2) {
      ctx.globalAlpha = [0.25, 0.5, 0.75][byte - 0xB0];
      ctx.fillRect(x, y, w, h);
      ctx.globalAlpha = 1;
      return true;
    }
    const halfW = Math.round(w / 2);
    const halfH = Math.round(h / 2);
    switch (byte) {
      case 0xDB: ctx.fillRect(x, y, w, h); return true;
      case 0xDC: ctx.fillRect(x, y + halfH, w, h - halfH); return true;
      case 0xDD: ctx.fillRect(x, y, halfW, h); return true;
      case 0xDE: ctx.fillRect(x + halfW, y, w - halfW, h); return true;
      case 0xDF: ctx.fillRect(x, y, w, halfH); return true;
      default: break;
    }
    const arms = BOX[byte];
    if (!arms) return false;
    this.drawBox(arms, x, y, w, h);
    return true;
  }

  // Lines from the cell's middle to the edges its arms reach. A double arm's two lines stop
  // where they meet the lines of the arms beside them, as the PC's font draws the joints.
  drawBox([up, right, down, left], x, y, w, h) {
    const ctx = this.ctx;
    const t = this.line;
    const g = t * 2;                             // a double line's offset from the middle
    const cx = x + Math.floor(w / 2) - Math.floor(t / 2);
    const cy = y + Math.floor(h / 2) - Math.floor(t / 2);
    const vline = (lx, y0, y1) => { if (y1 > y0) ctx.fillRect(lx, y0, t, y1 - y0); };
    const hline = (ly, x0, x1) => { if (x1 > x0) ctx.fillRect(x0, ly, x1 - x0, t); };
    // Where a line of an arm stops short of the middle: its own side's arm, else the other side's.
    const stop = (side, other) => {
      if (side === 2) return -g;
      if (side === 1) return 0;
      return other === 2 ? g : 0;
    };
    // A single arm meets doubles across it at their near line, a double corner at its far one.
    const singleReach = (a, b) => {
      if (a === 2 && b === 2) return -g;
      if (a === 2 || b === 2) return g;
      return 0;
    };
    // Vertical arms.
    if (up === 1) vline(cx, y, cy + t + (left || right ? singleReach(left, right) : 0));
    if (down === 1) vline(cx, cy + (left || right ? -singleReach(left, right) : 0), y + h);
    if (up === 2) {
      vline(cx - g, y, cy + stop(left, right) + t);
      vline(cx + g, y, cy + stop(right, left) + t);
    }
    if (down === 2) {
      vline(cx - g, cy - stop(left, right), y + h);
      vline(cx + g, cy - stop(right, left), y + h);
    }
    // Horizontal arms.
    if (left === 1) hline(cy, x, cx + t + (up || down ? singleReach(up, down) : 0));
    if (right === 1) hline(cy, cx + (up || down ? -singleReach(up, down) : 0), x + w);
    if (left === 2) {
      hline(cy - g, x, cx + stop(up, down) + t);
      hline(cy + g, x, cx + stop(down, up) + t);
    }
    if (right === 2) {
      hline(cy - g, cx - stop(up, down), x + w);
      hline(cy + g, cx - stop(down, up), x + w);
    }
  }

  // The PC's cursor: the scan lines screen memory gives it, in the colour of its cell's text.
  placeCursor() {
    const c = this.cursor;
    const el = this.cursorEl;
    const lines = this.mode === 7 ? 14 : 8;
    const start = Math.min(c.start, lines - 1);
    const end = Math.min(c.end, lines - 1);
    if (!c.visible || c.row < 0 || c.row >= ROWS || c.col < 0 || c.col >= COLS || start > end ||
        !this.xs.length) {
      el.hidden = true;
      return;
    }
    const x = this.xs[c.col] * this.cssRatio;
    const y = this.ys[c.row] * this.cssRatio;
    const w = (this.xs[c.col + 1] - this.xs[c.col]) * this.cssRatio;
    const h = (this.ys[c.row + 1] - this.ys[c.row]) * this.cssRatio;
    // Moved by a transform and sized only when its size changes: no layout at a key.
    const set = (property, value) => { if (el.style[property] !== value) el.style[property] = value; };
    el.hidden = false;
    set('transform', `translate(${x}px, ${y + h * start / lines}px)`);
    set('width', w + 'px');
    set('height', Math.max(1, h * (end + 1 - start) / lines) + 'px');
    set('background', this.look(this.cells[(c.row * COLS + c.col) * 2 + 1]).fg);
  }
}
