// The page around the program: its options from the address, the bridge its console calls
// (Module.page), the settings, the end of a run and failures.
'use strict';

(() => {
  const { Screen } = window.KorvanexScreen;
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);

  // The DOS arguments the address asks for: ?help (the opening titles and help screen, which
  // the program takes only as the first argument), ?m, ?a, ?r (or ?r=N) and ?q=NAME.
  function argumentsFor(p) {
    const args = [];
    if (p.has('help')) args.push('/?');
    if (p.has('m')) args.push('/M');
    if (p.has('a')) args.push('/A');
    if (p.has('r')) args.push(p.get('r') ? '/R=' + p.get('r') : '/R');
    if (p.get('q')) args.push('/Q=' + p.get('q'));
    args.push(...window.KorvanexPuzzles.argumentsFor(p));
    return args;
  }

  function addressFor(options) {
    const p = new URLSearchParams();
    for (const flag of ['help', 'm', 'a', 'r']) if (options[flag]) p.set(flag, '');
    if (options.q) p.set('q', options.q);
    const query = p.toString().replace(/=(?=&|$)/g, '');
    return location.pathname + (query ? '?' + query : '');
  }
  const startRun = (options) => { location.assign(addressFor(options)); };
  const startAgain = () => { location.reload(); };

  // --- Messages --------------------------------------------------------------------------------
  const notice = $('notice');
  function report(text) {
    notice.textContent = text;
    notice.hidden = text === '';
  }
  function showEnd(title, detail) {
    $('end-title').textContent = title;
    $('end-detail').textContent = detail;
    $('end').hidden = false;
    $('screen-frame').classList.add('ended');
    $('start-again').focus();
  }
  let failed = false;
  function fail(what) {
    if (failed) return;
    failed = true;
    showEnd('KORVANEX stopped with a failure.', String(what));
  }
  window.addEventListener('error', (e) => fail(e.message || e.error));
  window.addEventListener('unhandledrejection', (e) => fail(e.reason && e.reason.message ? e.reason.message : e.reason));
  $('start-again').addEventListener('click', startAgain);
  // A tab closed just after a save: the write-through is started, if it is not on its way yet.
  window.addEventListener('pagehide', () => storage.syncIfDirty());

  // --- Screen ----------------------------------------------------------------------------------
  const frame = $('screen-frame');
  let screen = null;
  // Before the program starts, the empty canvas takes the size too, so that a message shown
  // then stands on the screen's place.
  function fit() {
    const box = $('screen-area').getBoundingClientRect();
    // The frame's border (its padding) goes round the canvas, inside the area.
    const style = getComputedStyle(frame);
    const padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    const aspect = 720 / 400;  // the VGA text mode's pixels, square
    let width = box.width - padX;
    let height = width / aspect;
    const maxHeight = Math.max(200, window.innerHeight - $('screen-area').offsetTop - padY - 90);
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
  if (window.matchMedia) {
    // A change of zoom changes the device pixel ratio: the canvas is made anew for it.
    const watchRatio = () => {
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
      query.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
    };
    watchRatio();
  }

  // --- Bell ------------------------------------------------------------------------------------
  // A short tone; a flash of the border where the page may not play sound (before any key or
  // click, or without WebAudio). The audio context is made at the first bell, not at start.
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

  // --- Storage and files -----------------------------------------------------------------------
  const storage = new window.KorvanexStorage.Storage({ report, changed: () => refreshFiles() });
  function refreshFiles() {
    if (!window.Module.calledRun) return;
    // Called directly, not through ccall, which waits for a suspended program to go on.
    const listing = window.Module.UTF8ToString(window.Module._korvanex_list_quote_files());
    window.KorvanexStorage.renderFileList($('files'), listing, storage, { onDelete: () => refreshFiles() });
  }
  // The panel lists and deletes numbered quote files only (as F7 names them), so a file of any
  // other name (a browser's "KORVANEX (1).001" from a second download) takes the first free number.
  function storedName(uploaded) {
    if (/^KORVANEX\.\d{3}$/i.test(uploaded)) return uploaded;
    const taken = new Set(storage.names().map((n) => n.toUpperCase()));
    for (let n = 1; n <= 999; n++) {
      const name = 'KORVANEX.' + String(n).padStart(3, '0');
      if (!taken.has(name)) return name;
    }
    return 'KORVANEX.999';
  }
  $('upload').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file) return;
    const name = storedName(file.name);
    if (storage.exists(name) && !window.confirm(`Replace the stored ${name} with the one from your computer?`)) return;
    try {
      storage.write(name, new Uint8Array(await file.arrayBuffer()));
    } catch (err) {
      report(`${name} cannot be stored (${err.message || err}).`);
      return;
    }
    await storage.synced();
    startRun({ ...currentOptions(), q: name, r: false, help: false });
  });

  // --- Settings --------------------------------------------------------------------------------
  function currentOptions() {
    return { m: params.has('m'), a: params.has('a') || params.has('r'), r: params.has('r'), help: params.has('help'), q: params.get('q') || '' };
  }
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

  // --- The console's bridge --------------------------------------------------------------------
  const events = [];
  let wake = null;
  let pendingText = null;
  function send(event) {
    if (failed || ended) return;
    events.push(event);
    if (wake) wake();
  }
  let ended = false;
  let mouseOn = false;
  let shownBorder = null;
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

  const page = {
    start() { frame.classList.add('running'); },
    present(cells, row, col, visible, start, end, mode, border) {
      storage.syncIfDirty();
      screen.update(cells.slice(), { row, col, visible: visible !== 0, start, end }, mode);
      const borderColour = window.KorvanexScreen.VGA[border & 15];
      if (borderColour !== shownBorder) frame.style.setProperty('--border', (shownBorder = borderColour));
      page.presents++;
      window.KorvanexPuzzles.presented();
      // The benchmark's probe: when the frame that shows this screen has been painted.
      const probe = window.korvanexPaintProbe;
      if (probe) requestAnimationFrame(() => probe.afterPaint(performance.now()));
    },
    presents: 0,
    nextEvent(heap, at) {
      const e = events.shift();
      if (!e) return 0;
      if (e.mouse) {
        heap.set(e.mouse, at);
        return 3;
      }
      if (e.paste !== undefined) {
        // Esc is dropped: inside the paste's markers it could only end the paste early.
        pendingText = new TextEncoder().encode(e.paste.replace(/\x1b/g, ''));
        heap[at] = pendingText.length;
        return 2;
      }
      heap[at] = e.key;
      heap[at + 1] = e.value;
      heap[at + 2] = e.mods;
      return 1;
    },
    takeText(heap, at, length) {
      heap.set(pendingText.subarray(0, length), at);
      pendingText = null;
    },
    // Until an event comes, or `ms` passes (never, when negative). No timer runs without a deadline.
    wait(ms) {
      storage.syncIfDirty();
      if (events.length) return Promise.resolve();
      return new Promise((resolve) => {
        let timer = null;
        wake = () => { wake = null; if (timer !== null) clearTimeout(timer); resolve(); };
        if (ms >= 0) timer = setTimeout(wake, ms);
      });
    },
    // While the program asks for the mouse, presses and releases on the screen reach it.
    mouseReporting(on) { mouseOn = on; },
    sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); },
    nowMs() { return clockBase + performance.now(); },
    bell,
    print(text, isError) {
      output.hidden = false;
      output.textContent += text;
      if (isError) output.classList.add('error');
    },
    clearPrint() { output.textContent = ''; },
    ended(status) {
      ended = true;
      storage.syncIfDirty();
      showEnd('KORVANEX has ended.', status === 0 ? 'Your quote files stay stored in this browser.'
        : `It ended with status ${status}. Your quote files stay stored in this browser.`);
      refreshFiles();
    },
    failed: fail,
  };

  // A page opened from the disk may not fetch the program beside it (Chromium refuses it without
  // a word that the page could catch): say so rather than stay blank.
  if (location.protocol === 'file:') {
    failed = true;
    showEnd('KORVANEX does not run from a file opened on the disk.',
      'The browser will not load the program beside the page there. Serve the folder from a web ' +
      'server (make web-serve, or any static web host) and open its address.');
    window.Module = { noInitialRun: true, printErr: () => {} };
    return;
  }

  window.Module = {
    arguments: argumentsFor(params),
    page,
    preRun: [() => {
      /* global FS, IDBFS, ENV, addRunDependency, removeRunDependency */
      storage.mount(FS, IDBFS, ENV, addRunDependency, removeRunDependency);
      window.KorvanexPuzzles.prepare(params, FS, ENV, addRunDependency, removeRunDependency, report);
    }],
    onRuntimeInitialized() {
      screen = new Screen($('screen'), $('cursor'), $('screen-text'), $('screen-changes'),
        (b) => window.Module._korvanex_cp437_glyph(b));
      fit();
      window.KorvanexKeys.attachInput({ sink: $('keyboard-sink'), buttonRow: $('keys'), send });
      // After the click's own change of focus: the text field that a touch keyboard types into.
      frame.addEventListener('click', (e) => {
        if (e.target.closest('#end')) return;
        $('keyboard-sink').focus({ preventScroll: true });
      });
      const canvas = $('screen');
      canvas.addEventListener('pointerdown', (e) => sendMouse(e, 0));
      canvas.addEventListener('pointerup', (e) => sendMouse(e, 1));
      canvas.addEventListener('wheel', (e) => {
        if (!mouseOn || e.deltaY === 0) return;
        e.preventDefault();
        sendMouse(e, e.deltaY < 0 ? 2 : 3);
      }, { passive: false });
    },
    postRun: [() => refreshFiles()],
    print: (text) => page.print(text + '\n', 0),
    printErr: (text) => console.warn(text),
    onAbort: (what) => fail(what || 'the program aborted'),
  };
  window.korvanexPage = { page, send, mouseReporting: () => mouseOn, storageBusy: () => storage.dirty || storage.syncing, screenText: () => (screen ? screen.text() : ''), cells: () => screen && screen.cells, refreshFiles };
})();
