// The offline copy as a family's host meets it: a server that sends
// `Cache-Control: max-age=600` on every file (as many static hosts do), a
// file cut short once, and a new release put up while the page is installed.
import {test, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {withBrowser} from "./browser.mjs";
import {ROOT, TEST_SITE as SITE, listing} from "./site.mjs";

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
               ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".webp": "image/webp",
               ".png": "image/png", ".ttf": "font/ttf"};

// A static host: one folder at a time, max-age on everything, and a file
// that can be cut short for its next few requests.
function host() {
  const h = {root: SITE, cut: {}};
  h.server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, "http://host").pathname).slice(1);
    if (rel === "" || rel.endsWith("/")) rel += "index.html";
    const file = path.join(h.root, path.normalize(rel));
    fs.readFile(file, (err, bytes) => {
      if (err || !file.startsWith(h.root + path.sep)) {
        res.writeHead(404, {"Cache-Control": "max-age=600"});
        return res.end();
      }
      if (h.cut[rel] > 0) {
        --h.cut[rel];
        bytes = bytes.subarray(0, bytes.length >> 1);  // a complete response, of half the file
      }
      res.writeHead(200, {"Content-Type": TYPES[path.extname(rel)] || "application/octet-stream",
                          "Content-Length": bytes.length, "Cache-Control": "max-age=600"});
      res.end(bytes);
    });
  });
  return new Promise((resolve) => h.server.listen(0, "127.0.0.1", () => {
    h.origin = `http://127.0.0.1:${h.server.address().port}`;
    resolve(h);
  }));
}

// A copy of the site as release `name`: its page script and its menu scene
// carry the name (an object of that name in the menu), sealed anew.
const temp = fs.mkdtempSync(path.join(os.tmpdir(), "th-releases-"));
after(() => fs.rmSync(temp, {recursive: true, force: true}));
function release(name) {
  const dir = path.join(temp, name);
  fs.cpSync(SITE, dir, {recursive: true});
  fs.appendFileSync(path.join(dir, "page.js"), `\nwindow.tinyhandsRelease = ${JSON.stringify(name)};\n`);
  const data = path.join(dir, "data.json");
  const bundle = JSON.parse(fs.readFileSync(data, "utf8"));
  const scene = JSON.parse(bundle.files["assets/scenes/menu.json"]);
  scene.objects.push({name: "release" + name});
  bundle.files["assets/scenes/menu.json"] = JSON.stringify(scene);
  fs.writeFileSync(data, JSON.stringify(bundle));
  execFileSync("python3", [path.join(ROOT, "platform/web/stage.py"), "--seal", "--source", ROOT, "--out", dir]);
  return dir;
}

const QUERY = "?clock=manual&ads=off&fullscreen=off";
const started = (page) => page.waitForFunction(() => performance.getEntriesByName("first-frame").length, {timeout: 30000, polling: 100});
const until = (page, fn, arg) => page.waitForFunction(fn, {timeout: 20000, polling: 100}, arg);
// Which release the page runs: its script's mark and its menu's object.
const runs = (page) => page.evaluate(() => [window.tinyhandsRelease,
  tinyhands.dump().objects.filter((o) => o.name.startsWith("release")).map((o) => o.name.slice(7)).join()]);
async function visit(page, url) {
  await page.goto(url);
  await started(page);
}
// Every file of a release, as the page gets it now (through the worker): the
// ones whose bytes are not that release's.
const notOf = (page, dir) => page.evaluate(async (files) => {
  const hex = async (b) => Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", b)), (x) => x.toString(16).padStart(2, "0")).join("");
  const wrong = [];
  for (const f of files) if (await hex(await (await fetch(f.path)).arrayBuffer()) !== f.sha256) wrong.push(f.path);
  return wrong;
}, [...listing(dir).page, ...listing(dir).data]);

test("a new release under max-age takes over at the next launch, whole, online and offline", async () => {
  const h = await host();
  await withBrowser({teardown: () => h.server.close()}, async (browser) => {
    const [a, b] = [release("A"), release("B")];
    h.root = a;
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    await visit(page, h.origin + "/" + QUERY);
    await page.evaluate(() => navigator.serviceWorker.ready);
    assert.deepEqual(await runs(page), ["A", "A"]);

    // B goes up. The next visit plays A from its copy while B installs
    // beside it, fetched past the browser's cache; a child is playing, so B
    // waits.
    h.root = b;
    await visit(page, h.origin + "/" + QUERY);
    await page.mouse.click(640, 300);
    await until(page, () => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting)));
    await page.evaluate(() => tinyhands.advance(5));
    await new Promise((r) => setTimeout(r, 1500));
    assert.deepEqual(await runs(page), ["A", "A"], "the playing page kept its release");

    // The next launch takes B over, and every file is B's.
    await page.goto(h.origin + "/" + QUERY);
    await until(page, () => window.tinyhandsRelease === "B" && performance.getEntriesByName("first-frame").length);
    assert.deepEqual(await runs(page), ["B", "B"]);
    assert.deepEqual(await notOf(page, b), []);
    assert.equal((await page.evaluate(() => caches.keys())).length, 1, "the old copy is gone");

    // Offline, it is B that comes back.
    await page.setOfflineMode(true);
    await page.reload();
    await started(page);
    assert.deepEqual(await runs(page), ["B", "B"]);
    assert.deepEqual(problems, []);
  });
});

test("a file cut short is never kept: the worker does not install, and the next visit installs it whole", async () => {
  // The code, and the bundle that holds the scene files; each with a host and a browser of its own.
  for (const file of ["tinyhands.wasm", "data.json"]) {
    const h = await host();
    await withBrowser({teardown: () => h.server.close()}, async (browser) => {
      const page = await browser.newPage();
      // A first visit without the worker leaves every file in the browser's
      // cache, so that the worker's own fetch is the next one to reach the host.
      await visit(page, h.origin + "/" + QUERY + "&offline=off");
      h.cut[file] = 1;
      await visit(page, h.origin + "/" + QUERY);
      // The worker is registered once the page has all its files.
      for (let i = 0; i < 200 && h.cut[file]; ++i) await new Promise((r) => setTimeout(r, 100));
      assert.equal(h.cut[file], 0, `${file}: the worker fetched it`);
      await until(page, () => navigator.serviceWorker.getRegistration().then((r) => !r || !(r.installing || r.waiting || r.active)));
      assert.deepEqual(await page.evaluate(() => caches.keys()), [], `${file}: nothing kept`);
      assert.equal((await page.evaluate(() => tinyhands.dump())).scene, 0, "the page plays from the network");

      // Mended: the next visit installs, and the copy is whole.
      await visit(page, h.origin + "/" + QUERY);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const kept = await page.evaluate(async (f) => {
        const c = await caches.open((await caches.keys())[0]);
        return (await (await c.match(f)).arrayBuffer()).byteLength;
      }, file);
      assert.equal(kept, fs.statSync(path.join(SITE, file)).size, file);
      await page.setOfflineMode(true);
      await page.reload();
      await started(page);
      assert.equal((await page.evaluate(() => tinyhands.dump())).scene, 0, `${file}: offline`);
    });
  }
});
