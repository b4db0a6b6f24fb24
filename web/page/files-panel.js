// The panel beside the screen: each stored quote file with its description (as --list prints
// them), to open in a new run, download or delete; and quote files from the computer to add.
import { STORE_ANSWERS } from './tables.js';

const NUMBERED = /^KORVANEX\.\d{3}$/i;

export class FilesPanel {
  // `listing()`: the program's listing of the stored quote files; `problem(bytes)`: why bytes
  // do not load as a quote file ('' when they do); `open(name)` starts a run with a file.
  constructor({ list, upload, result, notice, store, listing, problem, open }) {
    Object.assign(this, { list, result, notice, store, listing, problem, open });
    upload.addEventListener('change', async (e) => {
      const files = [...e.target.files];
      e.target.value = '';
      await this.add(files);
    });
    store.onPersistence = (kept) => this.persistence(kept);
  }

  persistence(kept) {
    this.notice.hidden = kept;
    this.notice.textContent = kept ? '' : 'This browser has not promised to keep these files: it may clear them ' +
      'when it runs short of space, or when a private window closes. Download the ones you want to keep.';
  }

  render() {
    const list = this.list;
    const focused = list.contains(document.activeElement) ? document.activeElement : null;
    const focusedAt = focused ? [focused.closest('li')?.dataset.name, focused.className] : null;
    list.textContent = '';
    const lines = this.listing().split('\n').filter((l) => l.length > 0);
    if (!lines.length) {
      const empty = document.createElement('li');
      empty.className = 'empty';
      empty.textContent = 'No quote files yet.';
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
      const button = (label, className, action) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.className = className;
        b.setAttribute('aria-label', `${label} ${name}`);
        b.addEventListener('click', action);
        // As the key buttons do, a click leaves the focus where it was: typing goes on to the program.
        b.addEventListener('pointerdown', (e) => e.preventDefault());
        return b;
      };
      item.append(title, description,
        button('Open', 'open', () => this.open(name)),
        button('Download', 'download', () => this.download(name)),
        button('Delete', 'delete', () => this.remove(name, text)));
      list.appendChild(item);
    }
    if (focusedAt) {
      const again = list.querySelector(`li[data-name="${focusedAt[0]}"] .${focusedAt[1]}`);
      if (again) again.focus();
    }
  }

  download(name) {
    const blob = new Blob([this.store.FS.readFile(`${this.store.dir}/${name}`)], { type: 'application/octet-stream' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 0);
  }

  async remove(name, text) {
    if (!window.confirm(`Delete ${name}${text ? ` (${text})` : ''}?`)) return;
    await this.store.deleteFile(name);
    this.render();
  }

  // Each file that loads as a quote file is stored: under its own name when it is a numbered
  // one (asking before one is replaced), else under the first free number. One that does not
  // load is refused with the loader's reason.
  async add(files) {
    const said = [];
    const added = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const why = this.problem(bytes);
      if (why) { said.push(`${file.name} was not added: ${why}.`); continue; }
      const name = await this.place(file.name, bytes);
      if (name) added.push(name);
      if (name) said.push(name === file.name ? `${name} was added.` : `${file.name} was added as ${name}.`);
      else said.push(`${file.name} was not added: the browser refused to store it.`);
    }
    this.result.textContent = said.join(' ');
    this.render();
    // One file chosen and added: it is what the person wants to solve now.
    if (files.length === 1 && added.length === 1) this.open(added[0]);
  }

  async place(uploaded, bytes) {
    const store = this.store;
    if (NUMBERED.test(uploaded)) {
      const name = uploaded.toUpperCase();
      let replace = false;
      try { store.FS.stat(`${store.dir}/${name}`); replace = true; } catch (e) { /* a new name */ }
      if (replace && !window.confirm(`Replace the stored ${name} with the one from your computer?`)) return null;
      const answer = await store.addFile(name, bytes, replace);
      if (answer === STORE_ANSWERS.stored) return name;
      if (answer !== STORE_ANSWERS.nameTaken) return null;
    }
    for (let n = 1; n <= 999; n++) {
      const name = 'KORVANEX.' + String(n).padStart(3, '0');
      try { store.FS.stat(`${store.dir}/${name}`); continue; } catch (e) { /* free here */ }
      const answer = await store.addFile(name, bytes, false);
      if (answer === STORE_ANSWERS.stored) return name;
      if (answer === STORE_ANSWERS.failed) return null;
    }
    return null;
  }
}
