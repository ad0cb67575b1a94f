// Keeps the game's files so that a later visit starts with no network. The build writes below the
// list of files with the SHA-256 of each and a version (a digest of all of them): a version changes
// only when a file does.
//
// A first visit downloads each file once: the page registers this worker after the game has loaded,
// and the worker takes its copy from the browser's HTTP cache ('only-if-cached', whatever the server
// said about freshness), checking every file against its digest; only a file missing there or older
// than this version is fetched from the network.
//
// A new version waits until the page tells it to take over (the page offers a restart at a good moment,
// never mid-level); until then the running version keeps serving its own copy.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'vantage-' + VERSION;
const SCOPE = new URL('./', self.location.href);

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The response for `url` if its body has the expected digest, else null.
async function checked(url, mode, digest) {
  let response;
  try {
    response = await fetch(url, { cache: mode, mode: 'same-origin', credentials: 'same-origin' });
  } catch (e) {
    return null;
  }
  if (!response.ok) return null;
  const body = await response.clone().arrayBuffer();
  return hex(await crypto.subtle.digest('SHA-256', body)) === digest ? response : null;
}

// Where the browser may already hold a file: its own address, and for the page the addresses the open
// pages were loaded from (the site's root with arguments, say).
async function candidates(name) {
  const own = new URL(name, SCOPE).href;
  if (name !== 'index.html') return [own];
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const pages = windows.map((c) => c.url).filter(function (u) {
    const path = new URL(u).pathname;
    return path === SCOPE.pathname || path === SCOPE.pathname + 'index.html';
  });
  return [own, ...pages];
}

async function keep(cache, name, digest) {
  for (const url of await candidates(name)) {
    const hit = await checked(url, 'only-if-cached', digest);
    if (hit) return cache.put(new URL(name, SCOPE).href, hit);
  }
  const fresh = await checked(new URL(name, SCOPE).href, 'reload', digest);
  if (!fresh) throw new Error('vantage: ' + name + ' does not match this version of the site');
  return cache.put(new URL(name, SCOPE).href, fresh);
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(Object.keys(FILES).map((name) => keep(cache, name, FILES[name])));
  }).then(function () {
    // The first version takes over at once: there is no running one to finish.
    if (!self.registration.active) return self.skipWaiting();
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'activate') self.skipWaiting();
  else if (event.data === 'version' && event.source) event.source.postMessage({ version: VERSION });
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith('vantage-') && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The game's own files from the copy (any address of the page, with or without arguments, is the
// page); the rest from the network.
self.addEventListener('fetch', function (event) {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  let name = url.pathname.startsWith(SCOPE.pathname) ? url.pathname.slice(SCOPE.pathname.length) : null;
  if (name === '') name = 'index.html';
  if (name === null || !Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(new URL(name, SCOPE).href).then((hit) => hit || fetch(event.request));
  }));
});
