// The program's working directory in the browser's storage (IndexedDB through emscripten's
// IDBFS), written through after every change, and the panel of its quote files.
'use strict';

const DIR = '/korvanex';

class Storage {
  // `report(text)` shows a problem with the storage on the page; `changed()` runs after every
  // write-through.
  constructor({ report, changed }) {
    this.report = report;
    this.changed = changed;
    this.dirty = false;
    this.syncing = false;
    this.waiters = [];
  }

  // Resolves once everything written so far is in IndexedDB (or the attempt has failed).
  synced() {
    if (!this.dirty && !this.syncing) return Promise.resolve();
    return new Promise((resolve) => this.waiters.push(resolve));
  }

  // Before the program starts: the directory mounted and read in; the solve file goes below it.
  mount(FS, IDBFS, ENV, addRunDependency, removeRunDependency) {
    this.FS = FS;
    FS.mkdir(DIR);
    FS.mount(IDBFS, {}, DIR);
    FS.chdir(DIR);
    ENV.HOME = DIR;
    this.watchWrites(FS);
    addRunDependency('korvanex-storage');
    FS.syncfs(true, (err) => {
      if (err) this.report(`The browser's storage cannot be read (${err.message || err}): files saved now last only until the page is closed.`);
      removeRunDependency('korvanex-storage');
    });
  }

  // Any file written, renamed or removed below the directory makes the storage due a sync.
  watchWrites(FS) {
    const mark = (path) => {
      const p = String(path);
      if (p !== '' && (p.startsWith(DIR) || !p.startsWith('/'))) this.dirty = true;
    };
    const wrap = (name, pathOf) => {
      const original = FS[name];
      FS[name] = (...args) => { const result = original.apply(FS, args); mark(pathOf(args, result)); return result; };
    };
    wrap('rename', (a) => a[1]);
    wrap('unlink', (a) => a[0]);
    wrap('rmdir', (a) => a[0]);
    wrap('mkdir', (a) => a[0]);
    wrap('close', (a) => ((a[0].flags & 3) !== 0 ? a[0].path : ''));
  }

  // Writes what changed through to IndexedDB; one sync at a time, another after it if needed.
  syncIfDirty() {
    if (!this.dirty || this.syncing || !this.FS) return;
    this.dirty = false;
    this.syncing = true;
    this.FS.syncfs(false, (err) => {
      this.syncing = false;
      if (err) {
        this.report(`The browser's storage refused the last save (${err.message || err}): the file is kept only until the page is closed.`);
      } else {
        this.report('');
      }
      this.changed();
      this.syncIfDirty();
      if (!this.dirty && !this.syncing) this.waiters.splice(0).forEach((resolve) => resolve());
    });
  }

  path(name) { return `${DIR}/${name}`; }
  names() { return this.FS.readdir(DIR).filter((n) => n !== '.' && n !== '..'); }
  exists(name) { try { this.FS.stat(this.path(name)); return true; } catch (e) { return false; } }
  read(name) { return this.FS.readFile(this.path(name)); }
  write(name, bytes) { this.FS.writeFile(this.path(name), bytes); this.dirty = true; this.syncIfDirty(); }
  remove(name) { this.FS.unlink(this.path(name)); this.syncIfDirty(); }
}

// The panel beside the screen: each stored quote file with its description (as --list prints
// them), to download or delete; and a file from the computer to open.
function renderFileList(list, listing, storage, { onDelete }) {
  list.textContent = '';
  const lines = listing.split('\n').filter((l) => l.length > 0);
  if (!lines.length) {
    const empty = document.createElement('li');
    empty.className = 'empty';
    empty.textContent = 'No quote files yet: F7 saves one.';
    list.appendChild(empty);
    return;
  }
  for (const line of lines) {
    const tab = line.indexOf('\t');
    const name = tab < 0 ? line : line.slice(0, tab);
    const text = tab < 0 ? '' : line.slice(tab + 1);
    const item = document.createElement('li');
    item.dataset.name = name;
    const title = document.createElement('span');
    title.className = 'name';
    title.textContent = name;
    const description = document.createElement('span');
    description.className = 'description';
    description.textContent = text;
    const download = document.createElement('button');
    download.type = 'button';
    download.textContent = 'Download';
    download.className = 'download';
    download.addEventListener('click', () => {
      const blob = new Blob([storage.read(name)], { type: 'application/octet-stream' });
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 0);
    });
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'Delete';
    remove.className = 'delete';
    remove.addEventListener('click', () => {
      if (!window.confirm(`Delete ${name}${text ? ` (${text})` : ''}?`)) return;
      storage.remove(name);
      onDelete(name);
    });
    // As the key buttons do, they keep the focus off themselves: typing goes on to the program.
    for (const b of [download, remove]) b.addEventListener('pointerdown', (e) => e.preventDefault());
    item.append(title, description, download, remove);
    list.appendChild(item);
  }
}

window.KorvanexStorage = { Storage, renderFileList };
