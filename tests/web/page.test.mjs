// The game in a real browser: Debian's Chromium, headless, against the tests'
// copy of build/site (build/web/test-site: the tests' build of the code, with
// the exports their hooks call) served on 127.0.0.1. Run by tests/web/run (scripts/test).
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {withBrowser} from "./browser.mjs";
import {ROOT, TEST_SITE, pageLoads, serve} from "./site.mjs";

const WEB = TEST_SITE;
const GAME = process.env.TH_GAME || path.join(ROOT, "build/default/app/tinyhands");

let server, origin;

before(async () => {
  ({server, origin} = await serve(WEB));
});

after(() => server && server.kill());

// A page of the game with its console watched; `query` is the address's options.
async function open(browser, query, {width = 1280, height = 720, prepare} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: 1});
  if (prepare) await prepare(page);
  const problems = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push("console: " + m.text());
  });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => performance.getEntriesByName("first-frame").length, {timeout: 30000, polling: 100});
  return {page, problems};
}

const dump = (page) => page.evaluate(() => tinyhands.dump());
const keptItem = (page) => page.evaluate(() => localStorage.getItem("tinyhands"));
const musicAndSounds = ({music, sounds}) => ({music, sounds});
const until = (page, fn, arg, timeout = 30000) => page.waitForFunction(fn, {timeout, polling: 100}, arg);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const find = (d, name) => d.objects.find((o) => o.name === name);
// Log lines of the engine that are faults or errors (warnings are fine).
const badLog = (d) => d.log.filter((l) => /^(fault|error)/i.test(l));

function harness(script, extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "th-web-"));
  fs.writeFileSync(path.join(dir, "s.txt"), script);
  try {
    return execFileSync(GAME, ["--headless", "--scene", "0", "--seed", "1", "--script", path.join(dir, "s.txt"), ...extra],
                        {encoding: "utf8"});
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// Mean difference per channel (0..255) and the share of pixels off by more
// than 48 in any channel, measured in the page between two PNG images (in
// `area`, fractions of the width and height: [x0, y0, x1, y1]).
async function compare(page, pngA, pngB, area = [0, 0, 1, 1]) {
  return page.evaluate(async (a, b, area) => {
    const load = async (b64) => createImageBitmap(await (await fetch("data:image/png;base64," + b64)).blob());
    const [ia, ib] = [await load(a), await load(b)];
    if (ia.width !== ib.width || ia.height !== ib.height) return {size: [ia.width, ia.height, ib.width, ib.height]};
    const px = (img) => {
      const c = new OffscreenCanvas(img.width, img.height).getContext("2d");
      c.drawImage(img, 0, 0);
      return c.getImageData(0, 0, img.width, img.height).data;
    };
    const [pa, pb] = [px(ia), px(ib)];
    const [x0, y0, x1, y1] = [area[0] * ia.width, area[1] * ia.height, area[2] * ia.width, area[3] * ia.height].map(Math.round);
    let sum = 0, off = 0;
    for (let y = y0; y < y1; ++y)
      for (let i = (y * ia.width + x0) * 4; i < (y * ia.width + x1) * 4; i += 4) {
        let worst = 0;
        for (let k = 0; k < 3; ++k) {
          const d = Math.abs(pa[i + k] - pb[i + k]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 48) ++off;
      }
    const n = (x1 - x0) * (y1 - y0);
    return {mean: sum / (3 * n), off: off / n};
  }, pngA.toString("base64"), pngB.toString("base64"), area);
}

test("the menu loads cleanly, looks like the desktop's and dumps what the harness dumps", () => withBrowser(async (browser) => {
  // The manual clock moves only in the harness's fixed steps: the page and
  // the harness are then at the same frame of the same seed (and, as the
  // harness, the page keeps nothing, so the corner's Forget tile reads alike).
  const query = "?clock=manual&ads=off&offline=off&seed=1&no-remember";
  const {page, problems} = await open(browser, query);
  // A browser that cannot hand a stream to a worker reads and decodes the art on its main thread.
  const {page: plain, problems: plainProblems} = await open(browser, query, {
    prepare: (p) => p.evaluateOnNewDocument(() => { delete window.ReadableStream; }),
  });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "th-shot-"));
  try {
    execFileSync(GAME, ["--headless", "--scene", "0", "--seed", "1", "--screenshot", dir, "--at", "3"]);
    const desk = fs.readFileSync(path.join(dir, "frame-003.000.png"));
    for (const [what, p] of [["the page", page], ["the page without streams to a worker", plain]]) {
      await p.bringToFront();
      await p.evaluate(() => tinyhands.advance(3));
      await sleep(300);  // a few drawn frames of that state
      const diff = await compare(p, await p.screenshot({type: "png"}), desk);
      // Two rasterisers differ along the edges (measured: mean 2.0, 1.9 % of pixels); a
      // missing sprite or a shifted layout costs more than the margin left.
      assert.ok(diff.mean < 3 && diff.off < 0.03, `${what} differs from the desktop: ${JSON.stringify(diff)}`);
    }
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  const takers = async (p) => p.workers().filter((w) => w.url().endsWith("/art.js")).length;
  assert.deepEqual([await takers(page), await takers(plain)], [1, 0]);
  assert.deepEqual(plainProblems, []);
  await plain.close();
  const web = await dump(page);
  const desk = JSON.parse(harness("wait 3\ndump\n").trim().split("\n").pop());
  // Equal numbers, though a wasm sum may give 0 where the desktop's gives -0.
  const same = (x) => JSON.parse(JSON.stringify(x));
  assert.deepEqual(same(web.objects), same(desk.objects));
  // The previews can show videos and the harness has no advert backend at
  // all, so only the video calls may differ.
  const notVideo = (calls) => calls.filter((c) => !c.op.startsWith("video"));
  assert.deepEqual(notVideo(web.calls), notVideo(desk.calls));
  assert.deepEqual([web.scene, web.time, web.frame, web.counts], [desk.scene, desk.time, desk.frame, desk.counts]);
  assert.deepEqual(badLog(web), []);
  assert.deepEqual(problems, []);
}));

// The colour at a point of a PNG image, given as fractions of its size.
const pixel = (page, png, fx, fy) => page.evaluate(async (b64, fx, fy) => {
  const img = await createImageBitmap(await (await fetch("data:image/png;base64," + b64)).blob());
  const c = new OffscreenCanvas(img.width, img.height).getContext("2d");
  c.drawImage(img, 0, 0);
  return [...c.getImageData(Math.floor(img.width * fx), Math.floor(img.height * fy), 1, 1).data.slice(0, 3)];
}, png.toString("base64"), fx, fy);

// Touches as a tablet sends them, through the DevTools protocol.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: p.id}))});
}
const toPage = (page, x, y) => page.evaluate((x, y) => tinyhands.toPage(x, y), x, y);

// The exit dialog waits off screen, where the page sets none of its text in
// type; opened, it looks as the desktop's does at the same moment.
test("the exit dialog, parked off screen, looks like the desktop's once open", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?clock=manual&ads=off&offline=off&seed=1&no-remember");
  await page.evaluate(() => tinyhands.advance(12));
  await page.keyboard.press("Escape");
  await page.evaluate(() => tinyhands.advance(2));
  await sleep(300);  // a few drawn frames of that state
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "th-shot-"));
  try {
    harness("wait 12\nback\nwait 2.5\n", ["--no-remember", "--screenshot", dir, "--at", "14"]);
    // Its title and question, where a missing line shows.
    const diff = await compare(page, await page.screenshot({type: "png"}), fs.readFileSync(path.join(dir, "frame-014.000.png")),
                               [0.3, 0.28, 0.7, 0.5]);
    assert.ok(diff.mean < 3 && diff.off < 0.03, `the open dialog differs from the desktop's: ${JSON.stringify(diff)}`);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  assert.deepEqual(problems, []);
}));

test("a finger taps Play, sound starts on that touch, and a piece is dragged home while a second finger is ignored", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?ads=off&offline=off&fullscreen=off");
  const cdp = await page.createCDPSession();
  // Nothing may sound before the first gesture, and nothing complains.
  const silent = () => page.evaluate(() => {
    const a = Module.thAudio;
    return !a || !(a.ctx && a.ctx.state === "running") && Object.keys(a.voices).length === 0;
  });
  assert.equal(await silent(), true);
  await until(page, () => tinyhands.time() > 12, null, 40000);  // the intro, and Play at rest
  assert.equal(await silent(), true);
  const play = find(await dump(page), "Play");
  const at = await toPage(page, play.position[0], play.position[1]);
  await touch(cdp, "touchStart", [{...at, id: 1}]);
  await sleep(50);
  await touch(cdp, "touchEnd", []);
  await until(page, () => Module.thAudio.ctx.state === "running" && Object.values(Module.thAudio.voices).some((v) => v.src.loop));
  await until(page, () => tinyhands.dump().scene === 1, null, 30000);
  // The ten-piece scene: the first piece can be taken once it has come in.
  await until(page, () => (tinyhands.dump().objects.find((o) => o.name === "i1") || {behaviours: []})
                    .behaviours.includes("s1_drag"), null, 10000);
  let d = await dump(page);
  const piece = find(d, "i1"), target = find(d, "i1a");
  const from = await toPage(page, piece.position[0], piece.position[1]);
  const to = await toPage(page, target.position[0], target.position[1]);
  await touch(cdp, "touchStart", [{...from, id: 7}]);
  const steps = 20;
  for (let i = 1; i <= steps; ++i) {
    const f = {id: 7, x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps};
    if (i === 8) {
      // A second finger lands far away and moves: it must not take the piece.
      await touch(cdp, "touchStart", [f, {id: 8, x: 40, y: 40}]);
      await sleep(30);
    }
    const points = i >= 8 && i < 14 ? [f, {id: 8, x: 40 + i * 10, y: 60}] : [f];
    await touch(cdp, "touchMove", points);
    await sleep(30);
    if (i === 13) {
      // Both fingers are down: the piece is under the first one.
      const held = find(await dump(page), "i1");
      const p = await toPage(page, held.position[0], held.position[1]);
      assert.ok(Math.hypot(p.x - f.x, p.y - f.y) < 40, `the piece is at ${JSON.stringify(p)}, the first finger at ${JSON.stringify(f)}`);
    }
  }
  await touch(cdp, "touchEnd", []);
  await until(page, () => !tinyhands.dump().objects.find((o) => o.name === "i1").behaviours.includes("s1_drag"), null, 5000);
  assert.deepEqual(badLog(await dump(page)), []);
  assert.deepEqual(problems, []);
}));

test("autoplay plays the whole chain to the last scene", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?autoplay=1&clock=manual&ads=off&offline=off");
  // The manual clock lets the test play the game's three minutes in a few seconds.
  const seen = new Set();
  for (let i = 0; i < 120; ++i) {
    const s = await page.evaluate(() => {
      tinyhands.advance(5);
      return tinyhands.dump().scene;
    });
    seen.add(s);
    if (s === 7) break;
  }
  assert.deepEqual([...seen].sort(), [0, 1, 2, 3, 4, 5, 6, 7]);
  // Drawn a while: of the atlas pages, only those of the last scene's art
  // (its own, the tank's of the scene before, the art it shares with the
  // menu) and the corner's are held.
  await sleep(500);
  const held = await page.evaluate(() => tinyhands.pagesHeld());
  assert.ok(held.some((p) => /\/s6-/.test(p)), `held: ${held}`);
  assert.deepEqual(held.filter((p) => /\/(menu|s[1-4]|mini|first-scene)-/.test(p)), []);
  assert.deepEqual(badLog(await dump(page)), []);
  assert.deepEqual(problems, []);
}));

test("the first frame fetches only the art it draws, the rest follows in the chain's order, and a scene waits for late art", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?ads=off&offline=off");
  const bundle = JSON.parse(fs.readFileSync(path.join(WEB, "data.json"), "utf8"));
  const order = bundle.pages.map((p) => "/" + p);
  await until(page, (n) => performance.getEntriesByType("resource").filter((e) => e.name.includes("/atlas/")).length === n,
              order.length, 20000);
  const {before, after} = await page.evaluate(() => {
    const ff = performance.getEntriesByName("first-frame")[0].startTime;
    const pages = performance.getEntriesByType("resource").filter((e) => e.name.includes("/atlas/"))
      .sort((a, b) => a.startTime - b.startTime);
    const paths = (list) => list.map((e) => new URL(e.name).pathname);
    return {before: paths(pages.filter((e) => e.startTime < ff)), after: paths(pages.filter((e) => e.startTime >= ff))};
  });
  // Before it, only the first picture's own pages.
  assert.deepEqual(before.sort(), bundle.first.map((p) => "/" + p).sort());
  assert.deepEqual(after, order.filter((p) => !before.includes(p)));
  assert.deepEqual(problems, []);

  // A scene whose art has not come is not shown: the loading line stays and the clock waits.
  const held = await browser.newPage();
  let release;
  const late = new Promise((r) => { release = r; });
  await held.setRequestInterception(true);
  held.on("request", async (r) => {
    if (/\/atlas\/s1-/.test(r.url())) await late;
    r.continue();
  });
  await held.goto(`${origin}/?scene=1&ads=off&offline=off`);
  await sleep(1500);
  // (One frame of the scene has run: its first picture is what needs the art.)
  assert.deepEqual(await held.evaluate(() => [performance.getEntriesByName("first-frame").length, tinyhands.time() < 0.1,
                                              document.getElementById("loading").hidden]), [0, true, false]);
  release();
  await until(held, () => performance.getEntriesByName("first-frame").length && tinyhands.time() > 0.5);
  assert.equal((await dump(held)).scene, 1);
}));

test("the page asks only for its own files, stores nothing but its one kept item, installs, and plays offline once loaded", () => withBrowser(async (browser) => {
  const requests = [];
  // Every request of the browser, the service worker's included.
  const watch = async (target) => {
    const s = await target.createCDPSession().catch(() => null);
    if (!s) return;
    await s.send("Network.enable").catch(() => {});
    s.on("Network.requestWillBeSent", (e) => requests.push(e.request.url));
  };
  browser.on("targetcreated", watch);
  const page = await browser.newPage();
  await watch(page.target());
  await page.setViewport({width: 1280, height: 720});
  const problems = [];
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(`${origin}/`);
  await until(page, () => performance.getEntriesByName("first-frame").length);
  await until(page, () => navigator.serviceWorker.controller !== null ||
                          navigator.serviceWorker.ready.then(() => true), null, 20000);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(1500);  // the worker's own fetches of the offline copy
  // Its own files are the site folder's, and it asks for every one of
  // them (the worker keeps them all for offline).
  const own = new Set(["/", ...pageLoads(WEB).map((f) => "/" + f)]);
  const foreign = requests.filter((u) => {
    const url = new URL(u);
    return url.origin !== origin || !own.has(url.pathname);
  });
  assert.ok(requests.length > 10, "the network log was seen");
  assert.deepEqual(foreign, []);
  // What it loaded: the network log, the worker's own script and what the
  // worker fetched and kept (its first fetches may come before the log sees it).
  const kept = await page.evaluate(async () => {
    const cache = await caches.open((await caches.keys())[0]);
    return [navigator.serviceWorker.controller || (await navigator.serviceWorker.ready).active, ...await cache.keys()].map((r) => r.url || r.scriptURL);
  });
  const asked = new Set([...requests, ...kept].map((u) => new URL(u).pathname));
  assert.deepEqual([...own].filter((f) => !asked.has(f)), []);
  const stored = await page.evaluate(async () => ({
    cookie: document.cookie,
    local: Object.keys(localStorage).filter((k) => k !== "tinyhands").length,
    session: sessionStorage.length,
    idb: (await indexedDB.databases()).length,
  }));
  assert.deepEqual(stored, {cookie: "", local: 0, session: 0, idb: 0});
  // Installable: Chromium finds nothing missing, and the home-screen icons
  // are pictures of the sizes the manifest says.
  const cdp = await page.createCDPSession();
  assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);
  const manifest = await cdp.send("Page.getAppManifest");
  assert.deepEqual(manifest.errors, []);
  const icons = await page.evaluate(async (url) => {
    const m = await (await fetch(url)).json();
    return Promise.all(m.icons.filter((i) => i.type === "image/png").map(async (i) => {
      const img = await createImageBitmap(await (await fetch(i.src)).blob());
      return [i.sizes, `${img.width}x${img.height}`];
    }));
  }, manifest.url);
  assert.deepEqual(icons, [["192x192", "192x192"], ["512x512", "512x512"]]);
  // No network at all: the page comes back from the worker's copy.
  await page.setOfflineMode(true);
  await page.reload();
  await until(page, () => performance.getEntriesByName("first-frame").length);
  assert.equal((await dump(page)).scene, 0);
  assert.deepEqual(problems, []);
}));

test("hiding the page pauses the clock and the sound, and showing it resumes both", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?ads=off&offline=off&fullscreen=off");
  await page.mouse.click(640, 300);  // the sky: sound may start
  const audio = () => page.evaluate(() => Module.thAudio && Module.thAudio.ctx && Module.thAudio.ctx.state);
  await until(page, () => Module.thAudio && Module.thAudio.ctx && Module.thAudio.ctx.state === "running");
  // A minimised window is a hidden page, as a locked phone's is.
  const cdp = await page.createCDPSession();
  const {windowId} = await cdp.send("Browser.getWindowForTarget");
  await cdp.send("Browser.setWindowBounds", {windowId, bounds: {windowState: "minimized"}});
  await until(page, () => document.hidden && tinyhands.paused(), null, 5000);
  await until(page, () => Module.thAudio.ctx.state === "suspended", null, 5000);
  const t0 = await page.evaluate(() => tinyhands.time());
  await sleep(600);
  assert.equal(await page.evaluate(() => tinyhands.time()), t0);
  await cdp.send("Browser.setWindowBounds", {windowId, bounds: {windowState: "normal"}});
  await until(page, (t) => !document.hidden && !tinyhands.paused() && tinyhands.time() > t + 0.2, t0, 5000);
  assert.equal(await audio(), "running");
  assert.deepEqual(problems, []);
}));

// ---- what a browser user expects of the page ----------------------------------

const advance = (page, s) => page.evaluate((s) => tinyhands.advance(s), s);
// A finger's tap on an object, with the manual clock moving a few frames.
async function tapObject(cdp, page, name) {
  const o = find(await dump(page), name);
  assert.ok(o && o.active, `${name} is there to tap`);
  await tapPoint(cdp, page, await toPage(page, o.position[0], o.position[1]));
}
async function tapPoint(cdp, page, at) {
  await touch(cdp, "touchStart", [{...at, id: 1}]);
  await advance(page, 0.05);
  await touch(cdp, "touchEnd", []);
  await advance(page, 0.05);
}
// The gate's two sums, read off its card as a grown-up would ("twelve plus
// six", "seven plus nine": 1816).
function gateAnswer(d) {
  const words = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
                 "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"];
  return ["gate_question", "gate_question2"].map((line) => {
    const [a, plus, b] = find(d, line).label.text.split(" ");
    assert.equal(plus, "plus");
    return String(words.indexOf(a) + words.indexOf(b));
  }).join("");
}
const calls = (d, service, op) => d.calls.filter((c) => c.service === service && (!op || c.op === op));
// Every window.open of the page: its arguments, and whether the page got a
// handle on the new tab back (with noopener it gets none).
const watchOpen = (page) => page.evaluateOnNewDocument(() => {
  window.opened = [];
  const open = window.open;
  window.open = function (...args) {
    const w = open.apply(this, args);
    window.opened.push({url: args[0], target: args[1], handle: w !== null});
    return w;
  };
});

test("a lost WebGL context pauses clock and sound; given back, the menu and a scene look as they did", () => withBrowser(async (browser) => {
  // The game's own context, and the extension that makes a browser drop it and give it back.
  const lose = (page) => page.evaluate(() => {
    window.loser = document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context");
    window.loser.loseContext();
  });
  const restore = (page) => page.evaluate(() => window.loser.restoreContext());
  // The real clock stands still, and the sound with it, while the context is away.
  const {page, problems} = await open(browser, "?ads=off&offline=off&fullscreen=off");
  await page.mouse.click(640, 300);  // the sky: sound may start
  await until(page, () => Module.thAudio && Module.thAudio.ctx && Module.thAudio.ctx.state === "running");
  await lose(page);
  await until(page, () => tinyhands.paused() && Module.thAudio.ctx.state === "suspended", null, 5000);
  const t0 = await page.evaluate(() => tinyhands.time());
  await sleep(600);
  assert.equal(await page.evaluate(() => tinyhands.time()), t0);
  await restore(page);
  await until(page, (t) => !tinyhands.paused() && tinyhands.time() > t + 0.2 && Module.thAudio.ctx.state === "running", t0, 5000);
  assert.deepEqual(problems, []);
  await page.close();

  // The same frame before and after, pixel for pixel (the manual clock holds it).
  for (const scene of [0, 3]) {
    const {page, problems} = await open(browser, `?clock=manual&ads=off&offline=off&seed=1&scene=${scene}`);
    await page.evaluate(() => tinyhands.advance(3));
    await sleep(300);
    const before = await page.screenshot({type: "png"});
    await lose(page);
    await until(page, () => tinyhands.paused());
    await sleep(200);
    await restore(page);
    await until(page, () => !tinyhands.paused());
    await sleep(500);  // its pages decoded again and drawn
    const diff = await compare(page, before, await page.screenshot({type: "png"}));
    assert.deepEqual(diff, {mean: 0, off: 0}, `scene ${scene}`);
    assert.ok(Math.abs(await page.evaluate(() => tinyhands.time()) - 3) < 1e-4, "the manual clock did not move");
    assert.deepEqual(badLog(await dump(page)), []);
    assert.deepEqual(problems, []);
    await page.close();
  }
}));

test("a browser with no WebGL shows a card saying so instead of the loading line", () => withBrowser({extra: ["--disable-3d-apis"]}, async (browser) => {
  const page = await browser.newPage();
  await page.goto(`${origin}/?offline=off`);
  await until(page, () => document.getElementById("loading").textContent !== "Loading\u2026", null, 20000);
  assert.equal(await page.evaluate(() => document.getElementById("loading").textContent), "This browser cannot show the game");
  assert.equal(await page.evaluate(() => document.getElementById("loading").hidden), false);
}));

test("full screen is asked for in the first tap's gesture; ?fullscreen=off never asks; kiosk asks again once left", () => withBrowser(async (browser) => {
  const cases = [
    {query: "", asks: [true, false]},
    {query: "&fullscreen=off", asks: [false, false]},
    {query: "&kiosk", asks: [true, true]},
    {query: "&kiosk&fullscreen=off", asks: [true, true]},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    // Each request, and whether it came with the gesture the browser requires.
    await page.evaluateOnNewDocument(() => {
      window.fullscreenAsks = [];
      const ask = Element.prototype.requestFullscreen;
      Element.prototype.requestFullscreen = function (...args) {
        window.fullscreenAsks.push(navigator.userActivation.isActive);
        return ask.apply(this, args);
      };
    });
    await page.goto(`${origin}/?clock=manual&ads=off&offline=off${c.query}`);
    await until(page, () => performance.getEntriesByName("first-frame").length);
    const cdp = await page.createCDPSession();
    const asked = [];
    for (let tap = 0; tap < 2; ++tap) {
      const before = await page.evaluate(() => window.fullscreenAsks.length);
      await tapPoint(cdp, page, {x: 640, y: 300});
      const now = await page.evaluate(() => window.fullscreenAsks.slice());
      asked.push(now.length > before);
      assert.ok(now.every((inGesture) => inGesture), `${c.query}: asked outside a gesture`);
      // The child (or the browser) leaves full screen between the taps.
      await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
      await until(page, () => !document.fullscreenElement, null, 5000);
    }
    assert.deepEqual(asked, c.asks, `?${c.query.slice(1)}`);
    await page.close();
  }
}));

test("the browser's Back and Escape open the exit dialog; staying closes it, leaving says goodbye", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?clock=manual&ads=off&offline=off&fullscreen=off");
  const cdp = await page.createCDPSession();
  await advance(page, 12);  // the intro: the menu hears Back once its buttons are up
  const dialogAt = async () => find(await dump(page), "dialoge").position[0];
  const away = await dialogAt();
  assert.ok(away > 9, `the dialog waits off screen (x ${away})`);
  // The page's own history entry comes with the first gesture (the back
  // button skips one made without).
  assert.equal(await page.evaluate(() => history.state), null);
  await tapPoint(cdp, page, {x: 640, y: 300});
  assert.deepEqual(await page.evaluate(() => history.state), {tinyhands: true});
  for (const back of ["the browser's back button", "Escape"]) {
    if (back === "Escape") await page.keyboard.press("Escape");
    else await page.goBack();
    await advance(page, 2);
    assert.ok(Math.abs(await dialogAt()) < 0.01, `${back} opens the dialog`);
    assert.match(page.url(), /^http:\/\/127\.0\.0\.1:\d+\/\?/, `${back} stays on the page`);
    await tapObject(cdp, page, "no");  // stay
    await advance(page, 2);
    assert.ok(Math.abs((await dialogAt()) - away) < 0.01, "staying puts the dialog away");
    assert.deepEqual(await page.evaluate(() => history.state), {tinyhands: true}, "the tap made the entry again");
  }
  await page.goBack();
  await advance(page, 2);
  await tapObject(cdp, page, "yes");  // leave
  await until(page, () => window.tinyhandsEnded, null, 5000);
  // The goodbye card, drawn by the game over its last picture.
  assert.deepEqual(await pixel(page, await page.screenshot({type: "png"}), 0.25, 0.3), [255, 246, 224]);
  // The game has stopped, and the page has given its history entry back:
  // the next Back leaves.
  const t = await page.evaluate(() => tinyhands.time());
  await advance(page, 1);
  assert.equal(await page.evaluate(() => tinyhands.time()), t);
  await until(page, () => history.state === null, null, 5000);
  assert.deepEqual(badLog(await dump(page)), []);
  assert.deepEqual(problems, []);
}));

test("a press in the shown banner is the banner's; the rate stars open the store in a new tab, behind the gate", () => withBrowser(async (browser) => {
  const page = await browser.newPage();
  await watchOpen(page);
  const problems = [];
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  await page.goto(`${origin}/?clock=manual&offline=off&fullscreen=off`);
  await until(page, () => performance.getEntriesByName("first-frame").length);
  const cdp = await page.createCDPSession();
  await advance(page, 12);
  await sleep(600);  // the banner preview loads (its clock is the page's own)
  // A press inside the band, dragged down onto Play and lifted there: the
  // whole gesture is the banner's, and Play hears none of it.
  const play = find(await dump(page), "Play");
  const onPlay = await toPage(page, play.position[0], play.position[1]);
  await touch(cdp, "touchStart", [{x: 640, y: 12, id: 1}]);
  await advance(page, 0.05);
  for (let i = 1; i <= 5; ++i) {
    await touch(cdp, "touchMove", [{x: 640, y: 12 + (onPlay.y - 12) * i / 5, id: 1}]);
    await advance(page, 0.05);
  }
  await touch(cdp, "touchEnd", []);
  await advance(page, 1);
  let d = await dump(page);
  assert.ok(d.log.some((l) => /banner \d+ tapped/.test(l)), "the banner heard its tap");
  assert.equal(find(d, "LoadingBg").active, false, "Play was not pressed");
  // Its advertiser's page waits for the gate like any address; closed, nothing opens.
  assert.equal(find(d, "gate").active, true, "the band's tap asked the gate");
  await tapObject(cdp, page, "gate_close");
  assert.equal(find(await dump(page), "gate").active, false);
  assert.deepEqual(await page.evaluate(() => window.opened), []);

  // The stars: the gate first, nothing opened until it is answered.
  await tapObject(cdp, page, "rate");
  d = await dump(page);
  assert.equal(find(d, "gate").active, true);
  assert.deepEqual(await page.evaluate(() => window.opened), []);
  for (const digit of gateAnswer(d)) await tapObject(cdp, page, `gate_key${digit}`);
  d = await dump(page);
  assert.equal(calls(d, "gate", "pass").length, 1);
  const opened = await page.evaluate(() => window.opened);
  assert.equal(opened.length, 1);
  assert.match(opened[0].url, /^market:\/\/details\?id=/);
  // A new tab that has no handle back on the game's page (noopener).
  assert.equal(opened[0].target, "_blank");
  assert.equal(opened[0].handle, false);
  assert.deepEqual(problems, []);
}));

// A child who knows what to do next in the first two scenes: the names it
// may act on there, most pressing first.
const WANTED = ["next", "Play", "switch", "s11", "p1", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9", "i10"];

test("?switch=1: the menu and the first two scenes are played by key presses alone", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?switch=1&clock=manual&ads=off&offline=off&fullscreen=off");
  const seen = [];
  let lastPress = -1, presses = 0;
  for (let i = 0; i < 6000 && seen.at(-1) !== 3; ++i) {
    await advance(page, 0.1);
    const d = await dump(page);
    if (seen.at(-1) !== d.scene) seen.push(d.scene);
    // Presses within half a second of the last are ignored.
    if (!WANTED.includes(d.highlight) || d.time - lastPress < 0.6) continue;
    await page.keyboard.down(presses % 2 ? "Enter" : "Space");
    await advance(page, 1 / 30);
    await page.keyboard.up(presses % 2 ? "Enter" : "Space");
    lastPress = d.time;
    ++presses;
  }
  assert.deepEqual(seen, [0, 1, 2, 3]);
  const d = await dump(page);
  assert.ok(calls(d, "gate").length === 0, "no gate was asked for");
  assert.deepEqual(badLog(d), []);
  assert.deepEqual(problems, []);
}));

test("?tap-to-move: the menu and the first two scenes are played by taps alone", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?tap-to-move&clock=manual&ads=off&offline=off&fullscreen=off");
  const cdp = await page.createCDPSession();
  const tapAt = async (x, y) => tapPoint(cdp, page, await toPage(page, x, y));
  const onScreen = (o) => o && o.active && Math.abs(o.position[0]) < 5.5 && Math.abs(o.position[1]) < 3.1;
  const seen = [];
  let lifted = 0;
  for (let i = 0; i < 3000 && seen.at(-1) !== 3; ++i) {
    await advance(page, 0.2);
    const d = await dump(page);
    if (seen.at(-1) !== d.scene) seen.push(d.scene);
    // A thing that may be moved: one a drag was given to, where a child finds it.
    const thing = d.objects.find((o) => onScreen(o) && o.behaviours.some((b) => /^s[12]_drag$/.test(b)) &&
                                        o.sprite && o.sprite.color[3] > 0.5);
    const button = WANTED.map((n) => find(d, n)).find((o) => onScreen(o) && o.button && o.button.enabled && !o.button.used);
    if (d.scene === 0 && d.time < 12) continue;  // the intro
    if (button) {
      await tapAt(button.position[0], button.position[1]);
      await advance(page, 0.5);
    } else if (thing) {
      await tapAt(thing.position[0], thing.position[1]);
      await advance(page, 0.3);
      // It lifts in the finger once the scene lets it be moved (the wire waits for its panel).
      if (find(await dump(page), thing.name).sprite.order !== 400) continue;
      ++lifted;
      const place = find(d, thing.name + "a");
      await tapAt(place.position[0], place.position[1]);
      await advance(page, 1);
    }
  }
  assert.deepEqual(seen, [0, 1, 2, 3]);
  assert.ok(lifted >= 11, `ten pieces and the wire each taken up by a tap (${lifted})`);
  assert.deepEqual(badLog(await dump(page)), []);
  assert.deepEqual(problems, []);
}));

test("the grown-ups' switches in the address take effect", () => withBrowser(async (browser) => {
  // Every voice the page plays, by kind: the music loops, the others do not.
  const voices = (page) => page.evaluate(() => Object.values(Module.thAudio.voices).map((v) => ({loop: v.src.loop, gain: v.gain.gain.value})));
  const soundCount = Object.keys(JSON.parse(fs.readFileSync(path.join(WEB, "data.json"), "utf8")).files).filter((f) => f.startsWith("assets/sounds/")).length;
  // The menu after its intro, every clip made, then a tap on Play: the
  // music starts on that touch and Play clicks.
  async function menuAndPlay(page, cdp) {
    await advance(page, 12);
    await until(page, (n) => Module.thAudio.made === n, soundCount, 20000);
    await tapObject(cdp, page, "Play");
    return voices(page);
  }
  const heard = (vs, loop) => vs.filter((v) => v.loop === loop).map((v) => v.gain > 0);
  const cases = [
    {query: "", async check(page, cdp) {
      const vs = await menuAndPlay(page, cdp);
      assert.deepEqual([heard(vs, true), heard(vs, false)], [[true], [true]]);
      assert.deepEqual(musicAndSounds((await dump(page)).volumes), {music: 1, sounds: 1});
    }},
    {query: "&mute", async check(page, cdp) {
      const vs = await menuAndPlay(page, cdp);
      assert.ok(vs.every((v) => v.gain === 0), JSON.stringify(vs));
      assert.deepEqual(musicAndSounds((await dump(page)).volumes), {music: 0, sounds: 0});
    }},
    {query: "&no-music", async check(page, cdp) {
      const vs = await menuAndPlay(page, cdp);
      assert.ok(heard(vs, true).every((h) => !h) && heard(vs, false).includes(true), JSON.stringify(vs));
      assert.deepEqual(musicAndSounds((await dump(page)).volumes), {music: 0, sounds: 1});
    }},
    // The whole mix a quarter as loud and in mono, through the page's one output and its limiter.
    {query: "&quiet=2&mono", async check(page, cdp) {
      const vs = await menuAndPlay(page, cdp);
      assert.deepEqual([heard(vs, true), heard(vs, false)], [[true], [true]]);
      const v = (await dump(page)).volumes;
      assert.deepEqual([v.output, v.mono], [0.25, true]);
      const out = await page.evaluate(() => {
        const o = Module.thAudio.out;
        return {fold: o.fold.channelCount, level: o.gain.gain.value / o.makeup, threshold: o.limiter.threshold.value,
                ratio: o.limiter.ratio.value};
      });
      assert.deepEqual({...out, level: Math.round(out.level * 1000) / 1000}, {fold: 1, level: 0.25, threshold: -3, ratio: 20});
    }},
    {query: "&no-sounds", async check(page, cdp) {
      const vs = await menuAndPlay(page, cdp);
      assert.ok(heard(vs, true).includes(true) && heard(vs, false).every((h) => !h), JSON.stringify(vs));
      assert.deepEqual(musicAndSounds((await dump(page)).volumes), {music: 1, sounds: 0});
    }},
    // A minute of play, then the next scene is the break, its music fading
    // out (on the voice already playing, too).
    {query: "&time-limit=1&autoplay=1", async check(page, cdp) {
      await tapPoint(cdp, page, {x: 640, y: 300});  // a touch lets sound start
      await until(page, () => Object.values(Module.thAudio.voices).some((v) => v.src.loop && v.gain.gain.value > 0), null, 20000);
      const seen = [];
      for (let i = 0; i < 60 && !seen.includes(8); ++i) {
        await advance(page, 5);
        const d = await dump(page);
        if (seen.at(-1) !== d.scene) seen.push(d.scene);
      }
      assert.deepEqual(seen.slice(-1), [8], `scenes ${seen}`);
      assert.ok(seen.length > 2 && seen.length < 8, `the break came after a minute, not at the end: ${seen}`);
      await advance(page, 6);
      assert.equal((await dump(page)).volumes.music, 0);
      const vs = await voices(page);
      assert.ok(heard(vs, true).length > 0 && heard(vs, true).every((h) => !h), JSON.stringify(vs));
    }},
    // Kiosk: Back cannot leave, store links stay shut, no advert previews.
    {query: "&kiosk", async check(page, cdp) {
      await advance(page, 12);
      await page.keyboard.press("Escape");
      await advance(page, 2);
      let d = await dump(page);
      assert.ok(Math.abs(find(d, "dialoge").position[0]) < 0.01, "the dialog opens");
      assert.equal(find(d, "yes").button.enabled, false, "without its leave button");
      await tapObject(cdp, page, "no");
      await advance(page, 2);
      await tapObject(cdp, page, "rate");
      d = await dump(page);
      assert.equal(calls(d, "gate", "refused").length, 1);
      assert.equal(find(d, "gate").active, false);
      await sleep(600);
      await tapPoint(cdp, page, {x: 640, y: 12});  // where the banner would be
      assert.ok(!(await dump(page)).log.some((l) => /banner \d+ tapped/.test(l)), "no banner is shown");
      assert.deepEqual(await page.evaluate(() => window.opened), []);
    }},
    // No gate: the stars open at once, and only web and store addresses open at all.
    {query: "&parental-gate=off", async check(page, cdp) {
      // The tabs the game opens. A new tab hides the game's page, which then
      // takes no input: each is closed and the game brought back to the front.
      const tabs = [];
      const bs = await browser.target().createCDPSession();
      bs.on("Target.targetCreated", ({targetInfo: t}) => t.type === "page" && t.openerId && tabs.push(t));
      await bs.send("Target.setDiscoverTargets", {discover: true});
      const front = async () => {
        for (const t of tabs.splice(0)) await bs.send("Target.closeTarget", {targetId: t.targetId}).catch(() => {});
        await page.bringToFront();
      };
      await advance(page, 12);
      await tapObject(cdp, page, "rate");
      const d = await dump(page);
      assert.equal(calls(d, "gate").length, 0);
      assert.equal(find(d, "gate").active, false);
      assert.match((await page.evaluate(() => window.opened))[0].url, /^market:/);
      await sleep(300);
      await front();
      const addresses = [
        ["https://example.com/app", true], ["http://example.com/", true], ["market://details?id=x", true],
        ["itms-apps://itunes.apple.com/app/id1", true], ["javascript:alert(1)", false], ["JavaScript:alert(1)", false],
        ["data:text/html,<b>hi</b>", false], ["file:///etc/passwd", false], ["blob:http://127.0.0.1/x", false],
        [" https://example.com/", false], ["//example.com/", false], ["", false],
      ];
      // Each handed over in a tap, as a store link is (a browser opens
      // another app's address only in a gesture).
      await page.evaluate(() => addEventListener("pointerup", () => tinyhands.openUrl(window.nextUrl), true));
      for (const [url, ok] of addresses) {
        await page.evaluate((u) => { window.nextUrl = u; }, url);
        await touch(cdp, "touchStart", [{x: 640, y: 300, id: 1}]);
        await advance(page, 0.05);
        const lifted = touch(cdp, "touchEnd", []);
        if (ok && url.startsWith("http")) {
          for (let i = 0; i < 100 && !tabs.length; ++i) await sleep(50);
          assert.equal(tabs.length, 1, `${url} opened a tab`);
          // noopener: the store's page gets no handle on the game's.
          assert.equal(tabs[0].canAccessOpener, false, url);
        } else if (ok) {
          await sleep(300);
        }
        await front();
        await lifted;
        await advance(page, 0.05);
      }
      const opened = (await page.evaluate(() => window.opened)).map((o) => o.url);
      assert.deepEqual(opened.slice(1), addresses.filter(([, ok]) => ok).map(([u]) => u));
    }},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 720});
    await watchOpen(page);
    const problems = [];
    page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
    page.on("pageerror", (e) => problems.push(e.message));
    await page.goto(`${origin}/?clock=manual&ads=on&offline=off&fullscreen=off${c.query}`);
    await until(page, () => performance.getEntriesByName("first-frame").length);
    const cdp = await page.createCDPSession();
    try {
      await c.check(page, cdp);
    } catch (e) {
      e.message = `?${c.query.slice(1)}: ${e.message}`;
      throw e;
    }
    assert.deepEqual(badLog(await dump(page)), [], c.query);
    assert.deepEqual(problems, [], c.query);
    await page.close();
  }
}));

// A touch the browser takes away for itself, only one finger's, through the
// page's own listeners (the DevTools protocol cancels every finger at once).
const cancelOne = (page, id, at) => page.evaluate(({id, at}) => {
  const canvas = document.getElementById("canvas");
  const t = new Touch({identifier: id, target: canvas, clientX: at.x, clientY: at.y});
  canvas.dispatchEvent(new TouchEvent("touchcancel", {changedTouches: [t], touches: [], bubbles: true, cancelable: true}));
}, {id, at});

test("a cancelled touch never acts, a second finger's cancel ends only its own gesture, and a resting hand does not block a finger that plays", () => withBrowser(async (browser) => {
  let {page, problems} = await open(browser, "?clock=manual&ads=off&offline=off&fullscreen=off");
  let cdp = await page.createCDPSession();
  await advance(page, 12);
  // The grown-ups' button pressed, then the touch is taken away: no gate.
  const gear = find(await dump(page), "grownups");
  await touch(cdp, "touchStart", [{...await toPage(page, gear.position[0], gear.position[1]), id: 1}]);
  await advance(page, 0.1);
  await touch(cdp, "touchCancel", []);
  await advance(page, 0.5);
  assert.equal(find(await dump(page), "gate").active, false, "a cancel is not a click");
  assert.deepEqual(problems, []);
  await page.close();

  ({page, problems} = await open(browser, "?clock=manual&ads=off&offline=off&fullscreen=off&scene=1"));
  cdp = await page.createCDPSession();
  const draggable = async () => find(await dump(page), "i1").behaviours.includes("s1_drag");
  for (let i = 0; i < 40 && !(await draggable()); ++i) await advance(page, 0.25);
  assert.ok(await draggable(), "the castle has come in");
  let d = await dump(page);
  const home = find(d, "i1").position, target = find(d, "i1a").position;
  const from = await toPage(page, home[0], home[1]), to = await toPage(page, target[0], target[1]);
  const along = (k) => ({x: from.x + (to.x - from.x) * k, y: from.y + (to.y - from.y) * k});
  const floor = await toPage(page, 0, 2.6);  // open water: nothing to take there
  const castleAt = async () => {
    const p = find(await dump(page), "i1").position;
    return toPage(page, p[0], p[1]);
  };

  // The castle in one finger, a second lands on the floor and the browser
  // takes that one away: the castle goes on following the first.
  await touch(cdp, "touchStart", [{...from, id: 7}]);
  await advance(page, 0.05);
  await touch(cdp, "touchMove", [{...along(0.3), id: 7}]);
  await advance(page, 0.05);
  await touch(cdp, "touchStart", [{...along(0.3), id: 7}, {...floor, id: 8}]);
  await advance(page, 0.05);
  await cancelOne(page, 8, floor);
  await advance(page, 0.05);
  await touch(cdp, "touchMove", [{...along(0.5), id: 7}]);
  await advance(page, 0.05);
  let p = await castleAt();
  assert.ok(Math.hypot(p.x - along(0.5).x, p.y - along(0.5).y) < 30, `the castle at ${JSON.stringify(p)} follows the first finger`);
  // Then the first one's touch is taken away: the castle goes home, as when a finger is lost.
  await touch(cdp, "touchCancel", []);
  await advance(page, 0.5);
  d = await dump(page);
  assert.ok(Math.hypot(find(d, "i1").position[0] - home[0], find(d, "i1").position[1] - home[1]) < 0.01, "the castle is home");
  assert.ok(await draggable(), "and can be taken again");

  // A hand rests on the floor; another finger takes the castle to its place.
  await touch(cdp, "touchStart", [{...floor, id: 20}]);
  await advance(page, 0.05);
  await touch(cdp, "touchStart", [{...floor, id: 20}, {...from, id: 21}]);
  await advance(page, 0.05);
  for (let i = 1; i <= 10 && (await draggable()); ++i) {
    await touch(cdp, "touchMove", [{...floor, id: 20}, {...along(i / 10), id: 21}]);
    await advance(page, 0.05);
  }
  assert.equal(await draggable(), false, "the castle was placed");
  await touch(cdp, "touchEnd", []);
  await advance(page, 0.1);
  assert.deepEqual(badLog(await dump(page)), []);
  assert.deepEqual(problems, []);
}));

test("Backs in a row: in kiosk mode the page stays; otherwise the second says goodbye and the third leaves", () => withBrowser(async (browser) => {
  for (const kiosk of [false, true]) {
    for (const backs of [2, 3]) {
      const what = `${backs} Backs${kiosk ? " in kiosk" : ""}`;
      const {page, problems} = await open(browser, `?clock=manual&ads=off&offline=off&fullscreen=off${kiosk ? "&kiosk" : ""}`);
      const ours = page.url();
      const cdp = await page.createCDPSession();
      await advance(page, 12);
      await tapPoint(cdp, page, {x: 640, y: 300});  // a gesture makes the page's history entry
      for (let i = 0; i < backs && page.url() === ours; ++i) {
        await page.goBack();
        if (page.url() === ours) await advance(page, 1);
      }
      if (kiosk) {
        assert.equal(page.url(), ours, `${what}: the page stays`);
        const d = await dump(page);
        assert.ok(Math.abs(find(d, "dialoge").position[0]) < 0.01, `${what}: the dialog is open`);
        assert.equal(find(d, "yes").button.enabled, false, `${what}: without its leave button`);
        assert.equal(await page.evaluate(() => !!window.tinyhandsEnded), false, what);
      } else if (backs === 2) {
        assert.equal(page.url(), ours, `${what}: the page is still there`);
        await until(page, () => window.tinyhandsEnded, null, 5000);
        assert.deepEqual(await pixel(page, await page.screenshot({type: "png"}), 0.25, 0.3), [255, 246, 224], `${what}: the goodbye card`);
      } else {
        assert.notEqual(page.url(), ours, `${what}: the page has been left`);
      }
      assert.deepEqual(problems, [], what);
      await page.close();
    }
  }
}));

test("an address the game cannot start from shows the command line's words and a way to the menu", () => withBrowser(async (browser) => {
  // What the command line says for the same start, its last line on stderr.
  const said = (args) => {
    try {
      execFileSync(GAME, ["--headless", ...args, "--seconds", "0"], {encoding: "utf8", stdio: ["ignore", "pipe", "pipe"]});
      return null;
    } catch (e) {
      return e.stderr.trim().split("\n").pop();
    }
  };
  const cases = [
    // [address, the command line's options, the scene it starts in (null: the card)]
    ["?scene=9", ["--scene", "9"], null],
    ["?scene=9&ads=off&seed=3", ["--scene", "9"], null],
    ["?scene=8&ads=off", ["--scene", "8"], 8],
    // A value the option does not take is a warning, and the menu starts.
    ["?scene=1001", [], 0],
    ["?scene=abc", [], 0],
  ];
  for (const [query, args, scene] of cases) {
    const page = await browser.newPage();
    await page.goto(`${origin}/${query}${query ? "&" : "?"}offline=off&clock=manual`);
    await until(page, () => performance.getEntriesByName("first-frame").length || window.tinyhandsStopped);
    if (scene !== null) {
      assert.equal((await dump(page)).scene, scene, query);
      await page.close();
      continue;
    }
    const why = said(args);
    assert.ok(why, `${query}: the command line refuses it too`);
    const card = await page.evaluate(() => {
      const note = document.getElementById("loading");
      return {shown: !note.hidden && note.getBoundingClientRect().height > 0, text: note.querySelector("p").textContent,
              link: new URL(note.querySelector("a").href).search};
    });
    const rest = new URLSearchParams(`${query}&offline=off&clock=manual`);
    rest.delete("scene");
    assert.deepEqual(card, {shown: true, text: why, link: "?" + rest}, query);
    // The way to the menu: the same address without the scene.
    await Promise.all([page.waitForNavigation(), page.click("#loading a")]);
    await until(page, () => performance.getEntriesByName("first-frame").length);
    assert.equal((await dump(page)).scene, 0, `${query}: the menu from the card`);
    await page.close();
  }
}));

test("every option of the command line works in the address, and a value it does not take is one short warning", () => withBrowser(async (browser) => {
  const long = "9".repeat(200);
  const {page, problems} = await open(browser, `?clock=manual&ads=off&offline=off&fullscreen=off&no-music&seed=7&strict=1&time-limit=${long}&mute=maybe`);
  await advance(page, 0.1);
  const d = await dump(page);
  assert.deepEqual(musicAndSounds(d.volumes), {music: 0, sounds: 1}, "?no-music");
  const warned = d.log.filter((l) => l.includes("page address"));
  assert.equal(warned.length, 2, JSON.stringify(warned));
  assert.ok(warned[0].includes("?time-limit=" + "9".repeat(80) + "...: --time-limit needs"), warned[0]);
  assert.ok(warned[0].length < 200, "the value is cut");
  assert.match(warned[1], /\?mute=maybe: --mute needs/);
  assert.deepEqual(badLog(d), []);
  assert.deepEqual(problems, []);
}));

// The device's voices, as a tablet lists them; every line the page says is kept.
const fakeVoices = (page, voices) => page.evaluateOnNewDocument((voices) => {
  window.said = [];
  window.touched = false;
  window.addEventListener("touchend", () => { window.touched = true; }, true);
  const synth = {
    getVoices: () => voices,
    speak: (u) => window.said.push({text: u.text, lang: u.lang, voice: u.voice ? u.voice.name : null, touched: window.touched}),
    cancel: () => {},
    addEventListener: () => {},
  };
  Object.defineProperty(window, "speechSynthesis", {value: synth, configurable: true});
  window.SpeechSynthesisUtterance = function (text) { this.text = text; };
}, voices);

test("the device's voices say a scene's words in the game's language after the first touch only; with none that fits, nothing and no speaker", () => withBrowser(async (browser) => {
  for (const [voices, speaks] of [[[{lang: "fr-FR", name: "Amélie"}, {lang: "en-GB", name: "Kate"}], true],
                                  [[{lang: "fr-FR", name: "Amélie"}], false]]) {
    const {page, problems} = await open(browser, "?scene=1&ads=off&offline=off&fullscreen=off",
                                        {prepare: (p) => fakeVoices(p, voices)});
    const cdp = await page.createCDPSession();
    await until(page, () => tinyhands.time() > 4);
    let d = await dump(page);
    assert.deepEqual(d.spoken.map((s) => s.text), speaks ? ["Put the pieces in the tank!"] : []);
    assert.deepEqual(await page.evaluate(() => window.said), [], "nothing said before the first touch");
    assert.equal(find(d, "corner_speaker").active, speaks);
    if (speaks) {
      const icon = find(d, "corner_speaker");
      const at = await toPage(page, icon.position[0], icon.position[1]);
      await touch(cdp, "touchStart", [{...at, id: 1}]);
      await sleep(50);
      await touch(cdp, "touchEnd", []);
      await until(page, () => window.said.length > 0, null, 5000);
      assert.deepEqual(await page.evaluate(() => window.said),
                       [{text: "Put the pieces in the tank!", lang: "en", voice: "Kate", touched: true}]);
    } else {
      await touch(cdp, "touchStart", [{x: 640, y: 360, id: 1}]);
      await touch(cdp, "touchEnd", []);
      await sleep(500);
      assert.deepEqual(await page.evaluate(() => window.said), []);
    }
    assert.deepEqual(badLog(await dump(page)), []);
    assert.deepEqual(problems, []);
    await page.close();
  }
}));

test("?lang, the corner's last choice and the browser's languages choose the texts; only that language's script font comes before the first frame", () => withBrowser(async (browser) => {
  const fonts = (page) => page.evaluate(() => {
    const ff = performance.getEntriesByName("first-frame")[0].startTime;
    return performance.getEntriesByType("resource").filter((e) => /\/assets\/fonts\/.*\.otf$/.test(e.name) && e.startTime < ff)
      .map((e) => new URL(e.name).pathname);
  });
  const title = (d) => find(d, "gate_title").label.text;
  const ar = JSON.parse(fs.readFileSync(path.join(WEB, "data.json"), "utf8")).files["assets/strings/ar.json"];
  const {page, problems} = await open(browser, "?lang=ar&ads=off&offline=off");
  assert.equal(title(await dump(page)), JSON.parse(ar)["gate.title"]);
  assert.deepEqual(await fonts(page), ["/assets/fonts/arabic.otf"]);
  assert.deepEqual(problems, []);
  // No ?lang: the browser's first language with a table (Swedish has none).
  const ja = await browser.newPage();
  await ja.evaluateOnNewDocument(() => Object.defineProperty(navigator, "languages", {get: () => ["sv-SE", "ja-JP", "en"]}));
  await ja.goto(`${origin}/?ads=off&offline=off`);
  await until(ja, () => performance.getEntriesByName("first-frame").length);
  assert.match(title(await dump(ja)), /大人/);
  assert.deepEqual(await fonts(ja), ["/assets/fonts/cjk-jp.otf"]);
  // The language the corner's tile chose last time comes back over the browser's, with its font;
  // ?lang still wins for that run, and ?no-remember reads nothing.
  await ja.evaluate(() => localStorage.setItem("tinyhands", JSON.stringify({version: 1, settings: {language: "ar"}, day: "2000-01-01", played: 0})));
  for (const [query, language, font] of [["", "ar", "/assets/fonts/arabic.otf"], ["&lang=ja", "ja", "/assets/fonts/cjk-jp.otf"],
                                          ["&no-remember", "ja", "/assets/fonts/cjk-jp.otf"]]) {
    await ja.goto(`${origin}/?ads=off&offline=off${query}`);
    await until(ja, () => performance.getEntriesByName("first-frame").length);
    const table = JSON.parse(JSON.parse(fs.readFileSync(path.join(WEB, "data.json"), "utf8")).files[`assets/strings/${language}.json`]);
    assert.equal(title(await dump(ja)), table["gate.title"], query);
    assert.deepEqual(await fonts(ja), [font], query);
  }
  // A code with no table: English, and one warning.
  const {page: xx} = await open(browser, "?lang=xx&ads=off&offline=off");
  const d = await dump(xx);
  assert.equal(title(d), "For grown-ups: tap the answer");
  assert.equal(d.log.filter((l) => l.includes("unknown language xx")).length, 1);
}));

test("the page keeps the corner's settings and today's play in one local storage item; ?no-remember keeps nothing", () => withBrowser(async (browser) => {
  const query = "?offline=off&clock=manual&ads=off";
  const {page, problems} = await open(browser, query);
  const old = JSON.stringify({version: 1, settings: {music: "off"}, day: "2000-01-01", played: 0});
  await page.evaluate((t) => localStorage.setItem("tinyhands", t), old);
  // Kept: the next launch starts with it, and writes it back with today's play.
  await page.goto(`${origin}/${query}`);
  await until(page, () => performance.getEntriesByName("first-frame").length);
  assert.equal((await dump(page)).volumes.music, 0, "the kept music switch");
  await page.evaluate(() => tinyhands.advance(25));
  const kept = JSON.parse(await keptItem(page));
  assert.equal(kept.version, 1);
  assert.equal(kept.settings.music, "off");
  assert.notEqual(kept.day, "2000-01-01", "today's play, not that old day's");
  assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), ["tinyhands"]);
  // --no-remember: nothing read, nothing written.
  await page.evaluate((t) => localStorage.setItem("tinyhands", t), old);
  await page.goto(`${origin}/${query}&no-remember`);
  await until(page, () => performance.getEntriesByName("first-frame").length);
  assert.equal((await dump(page)).volumes.music, 1, "the default, not the kept switch");
  await page.evaluate(() => tinyhands.advance(25));
  assert.equal(await keptItem(page), old);
  assert.deepEqual(problems, []);
}));

test("a browser set to reduce motion gets calm motion; otherwise full motion", () => withBrowser(async (browser) => {
  const calmLabel = async (page) => find(await dump(page), "panel_calm_label").label.text;
  const reduce = (page) => page.emulateMediaFeatures([{name: "prefers-reduced-motion", value: "reduce"}]);
  const {page, problems} = await open(browser, "?ads=off&offline=off&no-remember", {prepare: reduce});
  assert.equal(await calmLabel(page), "Calm motion");
  assert.deepEqual(problems, []);
  const {page: full} = await open(browser, "?ads=off&offline=off&no-remember");
  assert.equal(await calmLabel(full), "Full motion");
}));

test("a change of scene fades on the page as on the desktop: the new scene's backdrop colour over it, clear in 0.3 s", () => withBrowser(async (browser) => {
  const {page, problems} = await open(browser, "?clock=manual&ads=off&offline=off&fullscreen=off&no-remember");
  const cdp = await page.createCDPSession();
  await advance(page, 12);  // the menu's intro, until Play has come
  await tapObject(cdp, page, "Play");
  let d = await dump(page);
  for (let i = 0; i < 900 && d.scene !== 1; ++i) {
    await advance(page, 1 / 60);
    d = await dump(page);
  }
  assert.equal(d.scene, 1);
  assert.equal(d.fade, 1);
  // The manual clock holds the frame: a few drawn frames of it.
  const shot = async () => {
    await sleep(300);
    return page.screenshot({type: "png"});
  };
  const covered = await shot();
  const scenes = (f) => JSON.parse(fs.readFileSync(path.join(ROOT, "assets/scenes", f), "utf8"));
  const backdrop = scenes(scenes("index.json").scenes[1]).backdrop.slice(0, 3).map((v) => Math.round(v * 255));
  for (const [fx, fy] of [[0.02, 0.03], [0.5, 0.5], [0.97, 0.95]])
    assert.deepEqual(await pixel(page, covered, fx, fy), backdrop, `at ${fx}, ${fy}: the fade's colour`);
  await advance(page, 0.15);
  const f = (await dump(page)).fade;
  assert.ok(f > 0.3 && f < 0.7, `half way: ${f}`);
  const half = await shot();
  await advance(page, 0.2);
  assert.equal((await dump(page)).fade, 0);
  const clear = await shot();
  const toClear = await compare(page, half, clear), toCovered = await compare(page, half, covered);
  assert.ok(toClear.mean > 5 && toCovered.mean > 5, `half way is neither: ${JSON.stringify({toClear, toCovered})}`);
  assert.deepEqual(badLog(await dump(page)), []);
  assert.deepEqual(problems, []);
}));
