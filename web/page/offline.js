// The service worker that keeps the site for use offline. When a new build has been installed
// beside the one this page runs, the page offers a reload instead of switching under it.
export function keepOffline({ offer, reload }) {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const waiting = (registration) => {
    const worker = registration.waiting;
    if (!worker || !navigator.serviceWorker.controller) return;
    offer.hidden = false;
    reload.onclick = () => worker.postMessage('take-over');
  };
  navigator.serviceWorker.register('sw.js').then((registration) => {
    waiting(registration);
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      if (!worker) return;
      worker.addEventListener('statechange', () => { if (worker.state === 'installed') waiting(registration); });
    });
  }, () => { /* the site works without it, only not offline */ });
  let reloading = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    // The first worker takes a page that had none; only a new build's reloads.
    if (reloading || !offer.dataset.taking) return;
    reloading = true;
    location.reload();
  });
  reload.addEventListener('click', () => { offer.dataset.taking = '1'; });
}
