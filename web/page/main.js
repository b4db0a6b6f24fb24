// The page around the program: its options from the address, the bridge its console calls
// (Module.page), the screen, the files, the settings, the end of a run and failures.
import createKorvanex from './korvanex.js';
import { describeChange } from './announce.js';
import { FilesPanel } from './files-panel.js';
import { attachInput } from './input.js';
import { keepOffline } from './offline.js';
import { attachPuzzleButtons, preparePuzzle, puzzleArguments, puzzleAsked, showShareLink } from './puzzles.js';
import { CanvasScreen } from './screen.js';
import { FileStore } from './store.js';
import { EVENTS, PALETTE, QUOTE_AREA } from './tables.js';

const DIR = '/korvanex';
const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
// What a test asks the page to show it, by setting this before the page loads; nothing otherwise.
const testHooks = globalThis.korvanexTest || null;
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

// The DOS arguments the address asks for: ?help (the opening titles and help screen, which the
// program takes only as the first argument), ?m, ?a, ?r (or ?r=N) and ?q=NAME.
function argumentsFor(p) {
  const args = [];
  if (p.has('help')) args.push('/?');
  if (p.has('m')) args.push('/M');
  if (p.has('a')) args.push('/A');
  if (p.has('r')) args.push(p.get('r') ? '/R=' + p.get('r') : '/R');
  if (p.get('q')) args.push('/Q=' + p.get('q'));
  args.push(...puzzleArguments(p));
  return args;
}

function addressFor(options) {
  const p = new URLSearchParams();
  for (const flag of ['help', 'm', 'a', 'r']) if (options[flag]) p.set(flag, '');
  if (options.q) p.set('q', options.q);
  const query = p.toString().replace(/=(?=&|$)/g, '');
  return location.pathname + (query ? '?' + query : '');
}
// The settings show the run as it is: ?r and the puzzles imply the assist mode.
const currentOptions = () => ({ m: params.has('m'), a: params.has('a') || params.has('r') || puzzleAsked(params), r: params.has('r'), help: params.has('help'), q: params.get('q') || '' });
const startRun = (options) => { location.assign(addressFor(options)); };

// --- Messages ----------------------------------------------------------------------------------
const notice = $('notice');
function report(text) {
  notice.textContent = text;
  notice.hidden = text === '';
}
// The end of a run over the screen, with what may be done next (label, action); the first
// takes the focus.
function showEnd(title, detail, actions) {
  $('end-title').textContent = title;
  $('end-detail').textContent = detail;
  const row = $('end-actions');
  row.textContent = '';
  for (const [label, action] of actions) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', action);
    row.appendChild(b);
  }
  $('end').hidden = false;
  $('screen-frame').classList.add('ended');
  const first = row.querySelector('button');
  if (first) first.focus();
}
const startAgain = ['Start again', () => location.reload()];
let failed = false;
function fail(what) {
  if (failed) return;
  failed = true;
  showEnd('KORVANEX stopped with a failure.', String(what), [startAgain]);
}
window.addEventListener('error', (e) => fail(e.message || e.error));
window.addEventListener('unhandledrejection', (e) => fail(e.reason && e.reason.message ? e.reason.message : e.reason));

// --- Screen ------------------------------------------------------------------------------------
const frame = $('screen-frame');
const keyboard = $('keyboard');
let screen = null;
let shownRows = [];
// The screen as wide as its place allows, the PC's shape kept: in a short window (a phone held
// sideways) as high as the window, elsewhere leaving room for the buttons below it.
function fit() {
  const box = $('screen-area').getBoundingClientRect();
  const style = getComputedStyle(frame);
  const padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  const aspect = 720 / 400;  // the VGA text mode's pixels, square
  let width = box.width - padX;
  let height = width / aspect;
  const below = window.innerHeight < 500 ? 0 : 90;
  const maxHeight = Math.max(150, window.innerHeight - (below ? $('screen-area').offsetTop : 0) - padY - below);
  if (height > maxHeight) { height = maxHeight; width = height * aspect; }
  if (screen) {
    screen.resize(Math.floor(width), Math.floor(height));
  } else {
    $('screen').style.width = Math.floor(width) + 'px';
    $('screen').style.height = Math.floor(height) + 'px';
  }
}
fit();
window.addEventListener('resize', fit);
// A change of zoom changes the device pixel ratio: the canvas is made anew for it.
const watchRatio = () => {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
  query.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
};
watchRatio();

// The screen's text for screen readers (once), and what changed, in words.
function screenShown(s) {
  const rows = s.rowsText();
  $('screen-text').textContent = rows.join('\n');
  const said = describeChange(shownRows, rows, QUOTE_AREA);
  if (said) $('screen-changes').textContent = said;
  shownRows = rows;
}

// The quote as the screen shows it, its rows as lines of text; what Ctrl+C copies.
function quoteText() {
  if (!screen) return '';
  const rows = [];
  for (let r = QUOTE_AREA.top; r < QUOTE_AREA.top + QUOTE_AREA.rows; r++)
    rows.push(screen.rowText(r, QUOTE_AREA.left, QUOTE_AREA.width).replace(/\s+$/, ''));
  while (rows.length && rows[rows.length - 1] === '') rows.pop();
  while (rows.length && rows[0] === '') rows.shift();
  return rows.join('\n') + (rows.length ? '\n' : '');
}

// --- Bell --------------------------------------------------------------------------------------
// A short tone; a flash of the border where the page may not play sound (before any key or click,
// or without WebAudio). The audio context is made at the first bell, not at start.
let audio = null;
function flashBorder() {
  frame.classList.remove('flash');
  void frame.offsetWidth;
  frame.classList.add('flash');
}
function tone() {
  const osc = audio.createOscillator();
  const gain = audio.createGain();
  osc.frequency.value = 800;
  gain.gain.value = 0.1;
  osc.connect(gain).connect(audio.destination);
  osc.start();
  osc.stop(audio.currentTime + 0.12);
}
function bell() {
  const mayPlay = !navigator.userActivation || navigator.userActivation.hasBeenActive;
  if (!audio && window.AudioContext && mayPlay) {
    try { audio = new AudioContext(); } catch (e) { audio = null; }
  }
  if (!audio) { flashBorder(); return; }
  if (audio.state === 'running') { tone(); return; }
  audio.resume().then(() => (audio.state === 'running' ? tone() : flashBorder()), flashBorder);
}

// --- Files and settings ------------------------------------------------------------------------
let program = null;
const store = new FileStore({ dir: DIR, report, changed: () => panel.render() });
// Called directly, not through ccall, which waits for a suspended program to go on.
const listing = () => (program ? program.UTF8ToString(program._korvanex_list_quote_files()) : '');
// The loader's reason why bytes are no quote file, or ''.
function quoteFileProblem(bytes) {
  const path = '/tmp/korvanex-upload-check';
  const size = path.length * 3 + 1;
  const name = program._malloc(size);
  program.FS.writeFile(path, bytes);
  try {
    program.stringToUTF8(path, name, size);
    return program.UTF8ToString(program._korvanex_quote_file_problem(name));
  } finally {
    program._free(name);
    program.FS.unlink(path);
  }
}
const panel = new FilesPanel({
  list: $('files'), upload: $('upload'), result: $('upload-result'), notice: $('storage-notice'),
  store, listing, problem: quoteFileProblem,
  open: (name) => startRun({ ...currentOptions(), q: name, r: false, help: false }),
});

const settings = $('settings');
for (const [flag, value] of Object.entries(currentOptions())) {
  const field = settings.elements[flag];
  if (field.type === 'checkbox') field.checked = value; else field.value = value;
}
settings.addEventListener('submit', (e) => {
  e.preventDefault();
  const f = settings.elements;
  startRun({ m: f.m.checked, a: f.a.checked, r: f.r.checked, help: f.help.checked, q: f.q.value.trim() });
});

// The site kept for use offline, once the first screen is painted: the worker's first fetch of
// the whole site does not compete with the page's own.
let offlineAsked = false;
function askForOffline() {
  if (offlineAsked) return;
  offlineAsked = true;
  requestAnimationFrame(() => setTimeout(() => keepOffline({ offer: $('update'), reload: $('update-reload') })));
}

// --- The console's bridge ----------------------------------------------------------------------
const events = [];
let wake = null;
let pendingText = null;
let ended = false;
let mouseOn = false;
let pauseKeys = false;
let shownBorder = null;
const heldNames = new Map();  // a Web Lock's name, and the call that lets it go
function send(event) {
  if (failed || ended) return;
  events.push(event);
  if (wake) wake();
}
// A mouse report as the console takes it: action (press, release, wheel up, wheel down),
// button (none, left, middle, right), and the PC cell.
function sendMouse(e, action) {
  if (!mouseOn || !screen) return;
  const box = $('screen').getBoundingClientRect();
  const cell = screen.cellAt(e.clientX - box.left, e.clientY - box.top);
  if (!cell) return;
  const button = action >= 2 ? 0 : [1, 2, 3][e.button] || 0;
  send({ mouse: Int32Array.of(action, button, cell.row, cell.col) });
}
const midnight = new Date();
midnight.setHours(0, 0, 0, 0);
const clockBase = Date.now() - midnight.getTime() - performance.now();
const output = $('output');
let presents = 0;

const page = {
  start() { frame.classList.add('running'); },
  present(cells, row, col, visible, start, end, mode, border) {
    screen.update(cells.slice(), { row, col, visible: visible !== 0, start, end }, mode);
    const borderColour = PALETTE[border & 15];
    if (borderColour !== shownBorder) frame.style.setProperty('--border', (shownBorder = borderColour));
    presents++;
    if (presents === 1) askForOffline();
    showShareLink(program);
    if (testHooks) {
      testHooks.presents = presents;
      if (testHooks.afterPaint) requestAnimationFrame(() => testHooks.afterPaint(performance.now()));
    }
  },
  nextEvent(heap, at) {
    const e = events.shift();
    if (!e) return EVENTS.none;
    if (e.mouse) {
      heap.set(e.mouse, at);
      return EVENTS.mouse;
    }
    if (e.paste !== undefined) {
      // Esc is dropped: inside the paste's markers it could only end the paste early.
      pendingText = new TextEncoder().encode(e.paste.replace(/\x1b/g, ''));
      heap[at] = pendingText.length;
      return EVENTS.paste;
    }
    heap[at] = e.key;
    heap[at + 1] = e.value;
    heap[at + 2] = e.mods;
    return EVENTS.key;
  },
  takeText(heap, at, length) {
    heap.set(pendingText.subarray(0, length), at);
    pendingText = null;
  },
  // Until an event comes, or `ms` passes (never, when negative). No timer runs without a deadline.
  wait(ms) {
    if (events.length) return Promise.resolve();
    return new Promise((resolve) => {
      let timer = null;
      wake = () => { wake = null; if (timer !== null) clearTimeout(timer); resolve(); };
      if (ms >= 0) timer = setTimeout(wake, ms);
    });
  },
  // An animation's frame is shown for `ms`; with reduced motion not at all, so that only where
  // the animation ends is painted (the program's own pauses stay as they are).
  sleep(ms) {
    if (reducedMotion.matches) return Promise.resolve();
    return new Promise((resolve) => setTimeout(resolve, ms));
  },
  mouseReporting(on) { mouseOn = on; },
  pauseKeys(on) { pauseKeys = on; },
  nowMs() { return clockBase + performance.now(); },
  bell,
  print(text, isError) {
    output.hidden = false;
    output.textContent += text;
    if (isError) output.classList.add('error');
  },
  clearPrint() { output.textContent = ''; },
  storeFile: (written, path, replace) => store.storeFile(written, path, replace),
  fileRemoved: (path) => { store.removeFile(path); },
  // A solve open in this tab is held by a Web Lock, so that another tab opening it keeps its
  // own changes apart rather than writing over this one's; the browser lets go with the tab.
  holdName(name) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request(name, { ifAvailable: true }, (lock) => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise((letGo) => heldNames.set(name, letGo));
      });
    });
  },
  letGoName(name) {
    const letGo = heldNames.get(name);
    heldNames.delete(name);
    if (letGo) letGo();
  },
  ended(status) {
    ended = true;
    askForOffline();
    panel.render();
    const kept = 'Your quote files stay stored in this browser.';
    const quote = params.get('q');
    if (status !== 0 && quote) {
      // The reason the program gave; a new run without the file rather than the same failure.
      const reason = output.textContent.split('\n').find((l) => l.startsWith('korvanex: '));
      showEnd(`KORVANEX could not load ${quote}.`, reason ? reason.slice('korvanex: '.length) : `It ended with status ${status}.`,
        [[`Start without ${quote}`, () => startRun({ ...currentOptions(), q: '' })]]);
      return;
    }
    showEnd('KORVANEX has ended.', status === 0 ? kept : `It ended with status ${status}. ${kept}`, [startAgain]);
  },
  failed: fail,
};

function startProgram() {
  screen = new CanvasScreen($('screen'), $('cursor'), screenShown);
  fit();
  attachInput({
    keyboard, buttonRow: $('keys'), send, quoteText,
    context: () => ({ assist: params.has('a') || params.has('r') || puzzleAsked(params), pauseKeys }),
  });
  attachPuzzleButtons($('keys'));
  // A click on the screen gives it the focus, after the click's own change of focus.
  frame.addEventListener('click', (e) => {
    if (e.target.closest('#end')) return;
    keyboard.focus({ preventScroll: true });
  });
  keyboard.addEventListener('pointerdown', (e) => sendMouse(e, 0));
  keyboard.addEventListener('pointerup', (e) => sendMouse(e, 1));
  keyboard.addEventListener('wheel', (e) => {
    if (!mouseOn || e.deltaY === 0) return;
    e.preventDefault();
    sendMouse(e, e.deltaY < 0 ? 2 : 3);
  }, { passive: false });
  keyboard.focus({ preventScroll: true });
}

if (location.protocol !== 'file:') {
  createKorvanex({
    arguments: argumentsFor(params),
    page,
    preRun: [(module) => {
      program = module;
      module.addRunDependency('korvanex-files');
      store.load(module.FS).then(() => {
        module.FS.chdir(DIR);
        module.ENV.HOME = DIR;
        module.removeRunDependency('korvanex-files');
      });
      preparePuzzle(params, module, report);
    }],
    onRuntimeInitialized() { startProgram(); },
    postRun: [() => panel.render()],
    print: (text) => page.print(text + '\n', 0),
    printErr: (text) => console.warn(text),
    onAbort: (what) => fail(what || 'the program aborted'),
  }).then((module) => {
    program = module;
    if (testHooks) Object.assign(testHooks, { module, screen, quoteText, mouseReporting: () => mouseOn });
  }, (err) => fail(err && err.message ? err.message : err));
}
