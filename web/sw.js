// The page's service worker: it keeps one build of the game (the page, its script, module and
// data, the manifest and the icons) in a cache named after that build, so the game starts from
// the cache and plays without a network. The build writes BUILD (its version, a hash of its
// files, and the files) in front of this text, so each new build is a new worker: it fetches the
// whole build into its own cache, takes over at once and drops the caches of older builds, in one
// step. A tab opened on the old build already holds all of it in memory and plays on until it is
// reloaded; the reload is served the new build.
'use strict';

const CACHE = 'freerun-' + BUILD.version;

// The build's files as cache keys: full addresses inside the worker's folder.
const files = new Map(BUILD.files.map((name) => [new URL(name, self.registration.scope).href, name]));
const page = new URL('index.html', self.registration.scope).href;

self.addEventListener('install', (event) => {
  // Each file checked with the server, so the new build is not made of old files; what the page
  // has just loaded comes from the browser's own cache (the server answers "not modified").
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll([...files.keys()].map((url) => new Request(url, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('freerun-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The build's file for an address, or '' for anything else (reports, scripted inputs, other
// pages), which goes to the network as it would without a worker. The query string is the
// game's command line: every address of the folder itself or of index.html is the one page.
function buildFile(request) {
  if (request.method !== 'GET') return '';
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === self.registration.scope) return page;
  return files.has(url.href) ? url.href : '';
}

self.addEventListener('fetch', (event) => {
  const key = buildFile(event.request);
  if (!key) return;
  // From the cache; should the browser have dropped an entry, from the network.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key))
    .then((cached) => cached || fetch(event.request)));
});

// The page asks which build serves it (the version) and what the cache holds (tests, the bench).
self.addEventListener('message', (event) => {
  if (!event.data || event.data.type !== 'freerun-build') return;
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.keys())
    .then((requests) => event.source.postMessage({
      type: 'freerun-build', version: BUILD.version, cache: CACHE,
      cached: requests.map((r) => files.get(r.url) || r.url) })));
});
