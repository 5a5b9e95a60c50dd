// Keeps the page playable offline. A release is the files that files.json
// names, each with its size and hash; this worker carries the hash of that
// list, so any changed byte makes a new worker, which browsers fetch past
// their HTTP cache and install beside the old one.
//
// Installing fetches every file past the HTTP cache too (a host's max-age
// would hand back the old release) and checks it; if one does not match,
// nothing is kept and the worker does not install: the page plays from the
// network and the next visit tries again. The new worker then waits, and
// takes over at the next launch (the page opening again, or every page of
// the old one closed) or when the game is back at its main menu (page.js
// then opens the page again), never under a scene being played.
const LIST = {path: "files.json", size: @LIST_SIZE@, sha256: "@LIST_SHA256@"};
const CACHE = "tinyhands-" + LIST.sha256.slice(0, 16);

async function hex(bytes) {
  const d = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(d, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The file as this release names it, or an error.
async function fetchChecked(want) {
  const r = await fetch(want.path, {cache: "no-store", credentials: "same-origin"});
  if (!r.ok) throw new Error(`${want.path}: ${r.status}`);
  const bytes = await r.arrayBuffer();
  if (bytes.byteLength !== want.size || await hex(bytes) !== want.sha256)
    throw new Error(`${want.path}: ${bytes.byteLength} bytes, not the file this release names`);
  // Only the checked bytes are kept, with the type a browser insists on (wasm).
  const type = r.headers.get("Content-Type");
  return () => new Response(bytes, {headers: type ? {"Content-Type": type} : {}});
}

async function install() {
  const list = await fetchChecked(LIST);
  const {page, data} = await list().json();
  const files = page.concat(data);
  const got = await Promise.all(files.map(fetchChecked));
  const cache = await caches.open(CACHE);
  try {
    await cache.put(LIST.path, list());
    await Promise.all(files.map((f, i) => cache.put(f.path, got[i]())));
    // The page's own address ("./", with any options) is its index.html.
    const index = files.findIndex((f) => f.path === "index.html");
    await cache.put("./", got[index]());
  } catch (e) {
    await caches.delete(CACHE);
    throw e;
  }
}

self.addEventListener("install", (e) => e.waitUntil(install()));

self.addEventListener("message", (e) => {
  if (e.data === "take-over") self.skipWaiting();
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((k) => k.startsWith("tinyhands-") && k !== CACHE).map((k) => caches.delete(k)))));
});

// The page opening while a new release waits: a blank page (fetching
// nothing, which a browser would let delay the change) while the new
// release takes over, and then the page again, from the new release.
const HANDOVER = "<!doctype html><meta charset=\"utf-8\"><title>Tiny Hands</title><link rel=\"icon\" href=\"data:,\">" +
  "<body style=\"margin:0;background:#d9edff\"><script>" +
  "const sw = navigator.serviceWorker, again = () => location.reload();" +
  "sw.addEventListener(\"controllerchange\", again); setTimeout(again, 5000);" +
  "sw.getRegistration().then((r) => r && r.waiting ? r.waiting.addEventListener(\"statechange\", again) : again());</script>";

self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== self.location.origin) return;
  if (e.request.mode === "navigate" && self.registration.waiting) {
    self.registration.waiting.postMessage("take-over");
    e.respondWith(new Response(HANDOVER, {headers: {"Content-Type": "text/html; charset=utf-8"}}));
    return;
  }
  // The page's address may carry options (?ads=off): the cached page serves them all.
  const key = url.pathname.endsWith("/") ? new Request("./") : e.request;
  e.respondWith(caches.open(CACHE).then((c) => c.match(key, {ignoreSearch: true})).then((hit) => hit || fetch(e.request)));
});
