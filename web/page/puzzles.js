// Puzzles to solve in the page: "New puzzle" and "Today's puzzle" beside the keys, the address's
// ?n, ?n=k1 to ?n=k4, ?n=p, ?d, ?d=DATE and ?p=ID as the program's arguments, the collection of
// quotations fetched into the program's files only when a puzzle asks for it, and a link that
// opens the puzzle on the screen, for a friend to solve the same one.
'use strict';

window.KorvanexPuzzles = (() => {
  const COLLECTION = 'quotes.txt';
  const COLLECTION_PATH = '/puzzles/quotes';
  const $ = (id) => document.getElementById(id);

  // The DOS argument the address asks for, or none.
  function argumentsFor(params) {
    if (params.has('p')) return ['/P=' + params.get('p')];
    if (params.has('d')) return [params.get('d') ? '/D=' + params.get('d') : '/D'];
    if (params.has('n')) return [params.get('n') ? '/N=' + params.get('n') : '/N'];
    return [];
  }
  // A puzzle of the id carries its text; the others are drawn from the collection.
  const needsCollection = (params) => !params.has('p') && (params.has('n') || params.has('d'));

  // Before the program starts: the collection in its files, named as the terminal's
  // KORVANEX_QUOTES names one. A collection that cannot be fetched is told, and the program
  // then says that it has none.
  function prepare(params, FS, ENV, addRunDependency, removeRunDependency, report) {
    if (!needsCollection(params)) return;
    addRunDependency('puzzle collection');
    fetch(COLLECTION)
      .then((response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        return response.arrayBuffer();
      })
      .then((bytes) => {
        FS.mkdirTree(COLLECTION_PATH.slice(0, COLLECTION_PATH.lastIndexOf('/')));
        FS.writeFile(COLLECTION_PATH, new Uint8Array(bytes));
        ENV.KORVANEX_QUOTES = COLLECTION_PATH;
      })
      .catch((err) => report(`The collection of quotations could not be loaded (${err.message || err}).`))
      .finally(() => removeRunDependency('puzzle collection'));
  }

  // The page at this address, a new run; the display's setting stays.
  function addressWith(query) {
    const keep = new URLSearchParams(location.search).has('m') ? 'm&' : '';
    return location.pathname + '?' + keep + query;
  }

  function attach() {
    $('new-puzzle').addEventListener('click', () => {
      const kind = new URLSearchParams(location.search).get('n');
      location.assign(addressWith(kind ? 'n=' + encodeURIComponent(kind) : 'n'));
    });
    $('todays-puzzle').addEventListener('click', () => location.assign(addressWith('d')));
  }

  // After each screen: the link to the puzzle on it, if it is one the program made.
  let shownQuery = null;
  function presented() {
    const module = window.Module;
    if (!module || !module._korvanex_share_query) return;
    const query = module.UTF8ToString(module._korvanex_share_query());
    if (query === shownQuery) return;
    shownQuery = query;
    const link = $('share-link');
    link.hidden = query === '';
    link.href = query === '' ? '#' : location.origin + location.pathname + '?' + query;
  }

  attach();
  return { argumentsFor, prepare, presented };
})();
