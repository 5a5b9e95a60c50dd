// The site folder (build/site) as a host gets it: exactly the files the page
// loads, each as files.json names it, the compressed copies true to their
// files, and serve.py sending those copies with the headers a browser needs.
import {test} from "node:test";
import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import {ATLAS, ROOT, SITE, TEST_SITE, listFolder, listing, pageLoads, serve} from "./site.mjs";


// Not loaded, but the fonts' licences ask to travel with them (Andika's, Noto's).
const LICENCE = /^assets\/fonts\/LICENSE-[A-Za-z-]+\.txt$/;
const COPY = /\.(gz|br)$/;

test("the site folder holds exactly what the page loads, each file as files.json names it", () => {
  const files = listFolder(SITE);
  const loads = pageLoads();
  assert.deepEqual(files.filter((f) => !COPY.test(f) && !LICENCE.test(f)), loads);
  for (const f of [...listing().page, ...listing().data]) {
    const bytes = fs.readFileSync(path.join(SITE, f.path));
    assert.deepEqual([bytes.length, crypto.createHash("sha256").update(bytes).digest("hex")], [f.size, f.sha256], f.path);
  }
  // The worker names this very list, so any changed file makes a new worker.
  const list = fs.readFileSync(path.join(SITE, "files.json"));
  assert.ok(fs.readFileSync(path.join(SITE, "sw.js"), "utf8").includes(crypto.createHash("sha256").update(list).digest("hex")));
  // A compressed copy is its file's bytes, and only text and code get one.
  const copies = files.filter((f) => COPY.test(f));
  assert.ok(copies.includes("tinyhands.wasm.gz") && copies.includes("tinyhands.wasm.br"), "the code has both copies");
  for (const c of copies) {
    const base = c.slice(0, -3);
    assert.ok(loads.includes(base) && !/\.(webp|png)$/.test(base), `${c} is a copy of a file the page loads`);
    const packed = fs.readFileSync(path.join(SITE, c));
    const bytes = c.endsWith(".gz") ? zlib.gunzipSync(packed) : zlib.brotliDecompressSync(packed);
    assert.ok(bytes.equals(fs.readFileSync(path.join(SITE, base))), `${c} is not ${base}`);
  }
});

test("the site's game files are the real scenes', with no test scene or test art", () => {
  const table = JSON.parse(fs.readFileSync(path.join(ROOT, "assets/scenes/index.json"), "utf8")).scenes;
  const bundle = JSON.parse(fs.readFileSync(path.join(SITE, "data.json"), "utf8")).files;
  const scenes = Object.keys(bundle).filter((p) => p.startsWith("assets/scenes/")).map((p) => p.slice(14));
  // The build table, its scenes and the corner's (kept across every scene).
  assert.deepEqual(scenes.sort(), ["index.json", "corner.json", ...table.filter((s) => s)].sort());
  const atlas = JSON.parse(bundle["atlas/index.json"]);
  assert.deepEqual(atlas.pages.filter((p) => /fixture|bench|test/.test(p.file)), []);
  assert.deepEqual(Object.keys(atlas.sprites).filter((k) => /^(fixture|bench|test)\//.test(k)), []);
  // Every sprite points at its own page, but the first picture's art, which
  // is on the first pages alone: the corner's apart from the menu's (its own,
  // and what other scenes draw too).
  const cooked = JSON.parse(fs.readFileSync(path.join(ATLAS, "index.json"), "utf8"));
  const first = JSON.parse(fs.readFileSync(path.join(ATLAS, "first-art.json"), "utf8"));
  const onFirst = {kept: [], scene: []};
  for (const [key, s] of Object.entries(atlas.sprites)) {
    const page = atlas.pages[s.page].file;
    if (page.startsWith("first-")) onFirst[page.startsWith("first-kept-") ? "kept" : "scene"].push(key);
    else assert.equal(page, cooked.pages[cooked.sprites[key].page].file.replace(/\.png$/, ".webp"), key);
  }
  assert.deepEqual(onFirst, first);
  assert.ok(first.kept.includes("corner/grownups") && first.scene.includes("menu/backdrop"), JSON.stringify(first));
});

// The game's own exports by name, as the code's JavaScript hands them to
// Module (the wasm's are minified), and the names the tests' build adds (tests/web/hooks.cpp).
const exportsOf = (site) => [...fs.readFileSync(path.join(site, "tinyhands.js"), "utf8").matchAll(/Module\["_(th_\w+)"\]\s*=/g)]
  .map((m) => m[1]).filter((name, i, all) => all.indexOf(name) === i);
const HOOKS = [...fs.readFileSync(path.join(ROOT, "tests/web/hooks.cpp"), "utf8").matchAll(/EMSCRIPTEN_KEEPALIVE[^(]*?\b(th_\w+)\(/g)].map((m) => m[1]);

test("the page a family loads has no test hook or bench setting; the tests' copy has the hooks", () => {
  assert.ok(HOOKS.includes("th_web_dump") && HOOKS.includes("th_web_advance"), `the hooks' names: ${HOOKS}`);
  const shipped = exportsOf(SITE);
  // The page's own calls (Back, leaving, kiosk, the scene on screen), and none of the tests'.
  assert.deepEqual(shipped.filter((e) => e.startsWith("th_")).sort(), ["th_web_back", "th_web_kiosk", "th_web_leave", "th_web_scene"]);
  // Nothing from outside sets the page's settings or its clock, and it leaves no mark for a test to read.
  for (const f of listing().page.map((e) => e.path).filter((p) => /\.(js|html)$/.test(p))) {
    const text = fs.readFileSync(path.join(SITE, f), "utf8");
    for (const hook of [/window\.tinyhands/, /manualClock/, /th_page_manual/, ...HOOKS.map((h) => new RegExp(h))])
      assert.doesNotMatch(text, hook, f);
  }
  // The tests' copy is the same site with the hooks in its code.
  const tests = exportsOf(TEST_SITE);
  assert.deepEqual(HOOKS.filter((h) => !tests.includes(h)), []);
  assert.deepEqual(listFolder(TEST_SITE).filter((f) => !COPY.test(f)), listFolder(SITE).filter((f) => !COPY.test(f)));
});

// One request to serve.py: the status, the headers that matter and the body's length.
function get(origin, file, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === null ? {} : {"Accept-Encoding": acceptEncoding};
    http.get(`${origin}/${file}`, {headers}, (r) => {
      let n = 0;
      r.on("data", (d) => { n += d.length; });
      r.on("end", () => resolve({status: r.statusCode, type: r.headers["content-type"], encoding: r.headers["content-encoding"],
                                 vary: r.headers.vary, length: n}));
    }).on("error", reject);
  });
}

test("serve.py sends a file's compressed copy to a browser that takes it, with its type and Vary", async () => {
  const {server, origin} = await serve(SITE);
  try {
    const size = (f) => fs.statSync(path.join(SITE, f)).size;
    const wasm = "application/wasm";
    const cases = [
      // [file, Accept-Encoding, encoding sent, body]
      ["tinyhands.wasm", "gzip, deflate, br, zstd", "br", "tinyhands.wasm.br"],
      ["tinyhands.wasm", "gzip, deflate", "gzip", "tinyhands.wasm.gz"],
      ["tinyhands.wasm", "br;q=0, gzip;q=0.5", "gzip", "tinyhands.wasm.gz"],
      ["tinyhands.wasm", "identity", undefined, "tinyhands.wasm"],
      ["tinyhands.wasm", null, undefined, "tinyhands.wasm"],
      ["tinyhands.wasm?scene=2", "br", "br", "tinyhands.wasm.br"],
    ];
    for (const [file, accept, encoding, body] of cases) {
      const r = await get(origin, file, accept);
      assert.deepEqual(r, {status: 200, type: wasm, encoding, vary: "Accept-Encoding", length: size(body)}, `${file} for ${accept}`);
    }
    // A picture has no copies: as it is, and nothing varies.
    const page = listing().data.find((f) => f.path.endsWith(".webp")).path;
    assert.deepEqual(await get(origin, page, "gzip, br"),
                     {status: 200, type: "image/webp", encoding: undefined, vary: undefined, length: size(page)});
    // The copies are not a way around the folder.
    assert.equal((await get(origin, "../CMakeCache.txt", "br")).status, 404);
  } finally {
    server.kill();
  }
});
