// The page's service worker: keeps this build's files (the page, its script, the wasm, the
// data, the icons) in a cache of their own, so the game starts and plays with the network gone.
// web/publish.py fills in the build's hash and its files. A new build published is a new
// worker (its hash differs): it fetches its files, then takes over and drops older builds'
// caches; a game already running keeps going, and the next start is the new build. The save
// lives in IndexedDB, which this worker never touches.
"use strict";
const build = "@BUILD@";
const files = @FILES@;
const cacheName = "bowlful-" + build;

self.addEventListener("install", function (event) {
  // "no-cache": each file revalidated, so the files the page has just loaded come from the
  // browser's own cache (a 304) and an updated one from the host.
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    return Promise.all(files.map(function (url) {
      return fetch(new Request(url, { cache: "no-cache" })).then(function (response) {
        if (!response.ok) throw new Error("bowlful: " + url + " answered " + response.status);
        return cache.put(url, response);
      });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

// Activation ends once the older builds' caches are gone and this worker answers every open
// page of the game. Only the game's own caches are looked at; the save is not in one.
self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name.startsWith("bowlful-") && name !== cacheName; })
                            .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  // The sync server's API always goes to the network, by the browser itself: an answer of it
  // from a cache would be an old save, or a sync that never happened.
  if (url.pathname === "/api" || url.pathname.startsWith("/api/")) return;
  // This build's files from its cache (the page also with ?verbose); anything else from the host.
  // A look-up by the cache's name, not caches.open: an older worker still answering a request
  // while the new build takes over must not make its deleted cache again (an empty one that
  // would then stay for good).
  event.respondWith(caches.match(request, { cacheName: cacheName, ignoreSearch: true, ignoreVary: true })
    .then(function (hit) { return hit || fetch(request); }));
});
