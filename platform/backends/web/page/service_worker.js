// site/'s service worker (service-worker.js), registered by the page's
// script (register_worker.js). It keeps the page's files in a cache of its
// own, so that the page, once opened, opens again with no network.
//
// make_page.mjs fills in the cache's name and the files: every file of
// site/ but this one. The name holds the version and a hash of the files,
// so every build that changes a file changes this script; the browser then
// installs the new worker, which fills a new cache and, once it is active,
// deletes the caches of earlier builds at the same scope. It takes over at
// once (skipWaiting, claim): a page of the earlier build already has every
// file it needs.
//
// Requests for these files are answered from the cache; anything else
// goes to the network as if there were no worker.
'use strict';

const kCacheName = '@CACHE_NAME@';
const kFiles = @FILES@;
// Caches are shared by the whole origin: this scope's own carry its URL.
const kScope = self.registration.scope;
const ownCache = `${kCacheName} ${kScope}`;
const isOndavelCache = (name) => name.startsWith('ondavel ') && name.endsWith(` ${kScope}`);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(ownCache);
    // From the server, not from the browser's HTTP cache, which may hold a
    // file of another build.
    await cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const stale = (await caches.keys()).filter((name) => isOndavelCache(name) && name !== ownCache);
    await Promise.all(stale.map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

// The scope itself is the page: the folder's URL and index.html are one.
function cachedName(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(new URL(kScope).pathname)) {
    return null;
  }
  const name = url.pathname.slice(new URL(kScope).pathname.length) || 'index.html';
  return kFiles.includes(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const name = cachedName(event.request);
  if (name === null) return;
  event.respondWith((async () => {
    const cache = await caches.open(ownCache);
    return (await cache.match(name)) ?? fetch(event.request);
  })());
});
