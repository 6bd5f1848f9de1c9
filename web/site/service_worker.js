// Keeps the page and its converter for use offline: every file of the site
// is stored on the first visit, and each request is answered from the
// network when it can be (so that a new build shows at once) and from the
// store when it cannot.

const STORE = 'duoframe-site';
// The site's files, listed here by scripts/web.sh when it builds the site.
const FILES = ['./', ...[/* site files */]];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then((store) => store.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const store = await caches.open(STORE);
    try {
      const response = await fetch(request);
      if (response.ok) await store.put(request, response.clone());
      return response;
    } catch (error) {
      const kept = await store.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
