// Keeps the page playable offline: every file it needs is cached when the
// worker installs, and same-origin requests are answered from that cache.
const CACHE = "tinyhands-@VERSION@";
const FILES = @FILES@;

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("tinyhands-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== self.location.origin) return;
  // The page's address may carry options (?ads=off): the cached page serves them all.
  const key = url.pathname.endsWith("/") ? new Request("./") : e.request;
  e.respondWith(caches.match(key, {ignoreSearch: true}).then((hit) => hit || fetch(e.request)));
});
