// The program's working directory kept in the browser's IndexedDB, file by file, and shared by
// every tab of the site. Each save stores its one file in one transaction, under a lock all tabs
// take (a new name is claimed only if no tab has it yet); every tab is told of each change and
// takes it into its own copy. The database keeps the layout emscripten's IDBFS gave it, so that
// files saved by earlier versions of the page are found.
import { STORE_ANSWERS } from './tables.js';

const DB_NAME = '/korvanex';
const DB_VERSION = 21;
const FILES = 'FILE_DATA';
const LOCK = 'korvanex-files';
const CHANNEL = 'korvanex-files';
const S_IFMT = 0o170000;
const S_IFDIR = 0o040000;
// The folders a file needs, made as the program makes its own: private to the user.
const FOLDER_MODE = 0o700;

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
const finished = (tx) => new Promise((resolve, reject) => {
  tx.oncomplete = () => resolve();
  tx.onerror = () => reject(tx.error);
  tx.onabort = () => reject(tx.error || new DOMException('The write was refused.', 'AbortError'));
});

export class FileStore {
  // `dir`: the directory kept (the program's working directory in emscripten's FS). `changed()`
  // runs when another tab's change has come in; `report(text)` tells of a problem.
  constructor({ dir, changed, report }) {
    this.dir = dir;
    this.changed = changed;
    this.report = report;
    this.db = null;
    this.FS = null;
    this.persistAsked = false;
    this.onPersistence = () => {};
    this.channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL) : null;
    if (this.channel) this.channel.onmessage = (e) => this.takeChange(e.data);
    // Read while the program is fetched and compiled.
    this.reading = this.openDb().then(async (db) => {
      const store = db.transaction(FILES, 'readonly').objectStore(FILES);
      const [keys, records] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
      return { db, keys, records };
    });
    this.reading.catch(() => {});
  }

  // The directory filled from the database before the program starts.
  async load(FS) {
    this.FS = FS;
    FS.mkdirTree(this.dir);
    try {
      const { db, keys, records } = await this.reading;
      this.db = db;
      keys.forEach((path, i) => this.put(path, records[i]));
    } catch (err) {
      this.db = null;
      this.report(`The browser's storage cannot be read (${err.message || err}): files saved now last only until the page is closed.`);
    }
  }

  openDb() {
    const request = indexedDB.open(DB_NAME, DB_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      const files = db.objectStoreNames.contains(FILES) ? request.transaction.objectStore(FILES) : db.createObjectStore(FILES);
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    return done(request);
  }

  // A record of the database into the file system (a directory, or a file with its times).
  put(path, record) {
    const FS = this.FS;
    if (!path.startsWith(this.dir + '/')) return;
    if (!record.contents || (record.mode & S_IFMT) === S_IFDIR) {
      FS.mkdirTree(path, record.mode & 0o7777);
      return;
    }
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')), FOLDER_MODE);
    FS.writeFile(path, record.contents);
    FS.chmod(path, record.mode & 0o7777);
    const time = record.timestamp instanceof Date ? record.timestamp.getTime() : Date.now();
    FS.utime(path, time, time);
  }

  absolute(path) {
    const full = path.startsWith('/') ? path : this.FS.cwd() + '/' + path;
    return full.split('/').reduce((parts, part) => {
      if (part === '..') parts.pop(); else if (part !== '.' && part !== '') parts.push(part);
      return parts;
    }, []).reduce((p, part) => p + '/' + part, '');
  }

  // Only one tab's save at a time, in every tab of the site.
  locked(work) {
    return navigator.locks ? navigator.locks.request(LOCK, work) : work();
  }

  // The program's file written whole at `written`, stored as `path` before the program renames it
  // there. Answers with STORE_ANSWERS: a new name some tab has already stored comes into this
  // tab's copy and is refused; a write the browser refuses changes nothing.
  async storeFile(written, path, replace) {
    const FS = this.FS;
    const key = this.absolute(path);
    if (!this.db) return STORE_ANSWERS.stored;  // no database: the page's copy is all there is
    let record;
    try {
      const node = FS.stat(written);
      record = { timestamp: new Date(), mode: node.mode, contents: FS.readFile(written) };
    } catch (err) {
      return STORE_ANSWERS.failed;
    }
    this.askPersistence();
    try {
      const taken = await this.locked(async () => {
        const tx = this.db.transaction(FILES, 'readwrite');
        const store = tx.objectStore(FILES);
        const ending = finished(tx);
        ending.catch(() => {});
        const existing = await done(store.get(key));
        if (existing && !replace) {
          tx.abort();
          return existing;
        }
        store.put(record, key);
        await ending;
        return null;
      });
      if (taken) {
        this.put(key, taken);
        this.changed();
        return STORE_ANSWERS.nameTaken;
      }
    } catch (err) {
      this.report(`The browser refused to store ${key.slice(this.dir.length + 1)} (${err && err.message ? err.message : err}): it was not saved.`);
      return STORE_ANSWERS.failed;
    }
    this.report('');
    this.tell({ stored: key });
    // The program puts the file in place when it goes on, before it next waits.
    setTimeout(() => this.changed());
    return STORE_ANSWERS.stored;
  }

  // A file the program or the panel has removed from the file system, gone from the store too.
  async removeFile(path) {
    const key = this.absolute(path);
    if (!this.db) return;
    try {
      await this.locked(async () => {
        const tx = this.db.transaction(FILES, 'readwrite');
        tx.objectStore(FILES).delete(key);
        await finished(tx);
      });
      this.tell({ removed: key });
    } catch (err) {
      this.report(`The browser's storage did not remove ${key.slice(this.dir.length + 1)} (${err.message || err}).`);
    }
  }

  // A file from the computer, stored as the program would store it (a new name, or replacing).
  async addFile(name, bytes, replace) {
    const path = `${this.dir}/${name}`;
    const written = `${this.dir}/.korvanex-upload`;
    this.FS.writeFile(written, bytes);
    try {
      const answer = await this.storeFile(written, path, replace);
      if (answer === STORE_ANSWERS.stored) this.FS.rename(written, path);
      return answer;
    } finally {
      try { this.FS.unlink(written); } catch (e) { /* renamed */ }
    }
  }

  async deleteFile(name) {
    const path = `${this.dir}/${name}`;
    this.FS.unlink(path);
    await this.removeFile(path);
  }

  tell(change) { if (this.channel) this.channel.postMessage(change); }

  // Another tab's change, taken from the database into this tab's copy.
  async takeChange(change) {
    if (!this.db || !this.FS) return;
    try {
      if (change.removed) {
        try { this.FS.unlink(change.removed); } catch (e) { /* not here */ }
      } else if (change.stored) {
        const record = await done(this.db.transaction(FILES, 'readonly').objectStore(FILES).get(change.stored));
        if (record) this.put(change.stored, record);
      }
    } catch (err) {
      return;
    }
    this.changed();
  }

  // Files the browser may clear under pressure unless the site's storage is made persistent:
  // asked for at the first save. `onPersistence(kept)` tells the panel.
  askPersistence() {
    if (this.persistAsked) return;
    this.persistAsked = true;
    const storage = navigator.storage;
    if (!storage || !storage.persist) { this.onPersistence(false); return; }
    storage.persisted().then((kept) => (kept ? true : storage.persist()))
      .then((kept) => this.onPersistence(kept), () => this.onPersistence(false));
  }
}
