// The page's service worker: it keeps what the page loaded for the next visit, the page's own files from
// the first visit on and each stage's download once it has been fetched. Its cache is named by the build's
// version (the digest of every file of the page, written in by scripts/web-assets.py), so the worker of a
// new build takes the new files and drops the old build's. Only same-origin GETs are kept, whole (no
// ranges, nothing but 200).
const VERSION = '@VERSION@';
const CACHE = 'quibblo-' + VERSION;
const SHELL = @SHELL@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('quibblo-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.headers.has('range')) return;
  if (new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request).then((kept) => kept ||
    fetch(request).then((response) => {
      if (response.status === 200 && response.type === 'basic') cache.put(request, response.clone()).catch(() => {});
      return response;
    }))));
});
