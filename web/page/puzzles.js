// Puzzles to solve in the page: "New puzzle" and "Today's puzzle" beside the keys, the address's
// ?n, ?n=k1 to ?n=k4, ?n=p, ?d, ?d=DATE and ?p=ID as the program's arguments, the collection of
// quotations fetched into the program's files only when a puzzle asks for it, and a link that
// opens the puzzle on the screen, for a friend to solve the same one.

const COLLECTION = 'quotes.txt';
const COLLECTION_DIR = '/puzzles';
const COLLECTION_PATH = COLLECTION_DIR + '/quotes';
const $ = (id) => document.getElementById(id);

// The DOS argument the address asks for, or none.
export function puzzleArguments(params) {
  if (params.has('p')) return ['/P=' + params.get('p')];
  if (params.has('d')) return [params.get('d') ? '/D=' + params.get('d') : '/D'];
  if (params.has('n')) return [params.get('n') ? '/N=' + params.get('n') : '/N'];
  return [];
}
// These turn the assist mode on, as /A does.
export const puzzleAsked = (params) => puzzleArguments(params).length > 0;

// Before the program starts: the collection in its files, named as the terminal's
// KORVANEX_QUOTES names one (a puzzle of an id carries its text and needs none). One that cannot
// be fetched is told, and the program then says that it has none.
export function preparePuzzle(params, module, report) {
  if (params.has('p') || !puzzleAsked(params)) return;
  module.addRunDependency('korvanex-puzzles');
  fetch(COLLECTION)
    .then((response) => {
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    })
    .then((bytes) => {
      module.FS.mkdir(COLLECTION_DIR);
      module.FS.writeFile(COLLECTION_PATH, new Uint8Array(bytes));
      module.ENV.KORVANEX_QUOTES = COLLECTION_PATH;
    })
    .catch((err) => report(`The collection of quotations could not be loaded (${err.message || err}).`))
    .finally(() => module.removeRunDependency('korvanex-puzzles'));
}

// The page at this address, a new run; the display's setting stays.
function addressWith(query) {
  const keep = new URLSearchParams(location.search).has('m') ? 'm&' : '';
  return location.pathname + '?' + keep + query;
}

// The row of the puzzles' buttons and links, under the keys' row, made as that row is: once the
// screen has its size.
export function attachPuzzleButtons(keys) {
  const row = document.createElement('div');
  row.id = 'puzzles';
  row.setAttribute('role', 'toolbar');
  row.setAttribute('aria-label', 'Puzzles');
  const button = (id, label, action) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.id = id;
    b.textContent = label;
    b.addEventListener('click', action);
    row.appendChild(b);
  };
  button('new-puzzle', 'New puzzle', () => {
    const kind = new URLSearchParams(location.search).get('n');
    location.assign(addressWith(kind ? 'n=' + encodeURIComponent(kind) : 'n'));
  });
  button('todays-puzzle', "Today's puzzle", () => location.assign(addressWith('d')));
  const share = document.createElement('a');
  share.id = 'share-link';
  share.hidden = true;
  share.textContent = 'Link to this puzzle, to share';
  const licence = document.createElement('a');
  licence.id = 'quotes-licence';
  licence.href = 'quotes-licence.txt';
  licence.textContent = 'Where the quotations come from, and their licence';
  row.append(share, licence);
  keys.after(row);
}

// After each screen: the link to the puzzle on it, if it is one the program made.
let shownQuery = null;
export function showShareLink(program) {
  const link = $('share-link');
  if (!link || !program || !program._korvanex_share_query) return;
  const query = program.UTF8ToString(program._korvanex_share_query());
  if (query === shownQuery) return;
  shownQuery = query;
  link.hidden = query === '';
  link.href = query === '' ? '#' : location.origin + location.pathname + '?' + query;
}
