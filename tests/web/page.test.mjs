// The game in a real browser: Debian's Chromium, headless, against build/web
// served on 127.0.0.1. Run by tests/web/run (scripts/test).
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {spawn, execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {launch} from "./browser.mjs";

const ROOT = path.resolve(import.meta.dirname, "../..");
const WEB = process.env.TH_WEB_DIR || path.join(ROOT, "build/web");
const GAME = process.env.TH_GAME || path.join(ROOT, "build/default/app/tinyhands");
const PORTS = process.env.TH_WEB_PORTS || "8141-8149";

let server, origin;

before(async () => {
  server = spawn("python3", [path.join(ROOT, "platform/web/serve.py"), "--dir", WEB, "--port", PORTS, "--quiet"],
                 {stdio: ["ignore", "pipe", "inherit"]});
  origin = await new Promise((resolve, reject) => {
    server.stdout.once("data", (d) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(d));
      m ? resolve(m[1]) : reject(new Error("serve: " + d));
    });
    server.once("exit", (code) => reject(new Error("serve exited with " + code)));
  });
});

after(() => server && server.kill());

// A page of the game with its console watched; `query` is the address's options.
async function open(browser, query, {width = 1280, height = 720} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height, deviceScaleFactor: 1});
  const problems = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push("console: " + m.text());
  });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.tinyhandsFirstFrame, {timeout: 30000, polling: 100});
  return {page, problems};
}

const dump = (page) => page.evaluate(() => tinyhands.dump());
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
// than 48 in any channel, measured in the page between two PNG images.
async function compare(page, pngA, pngB) {
  return page.evaluate(async (a, b) => {
    const load = async (b64) => createImageBitmap(await (await fetch("data:image/png;base64," + b64)).blob());
    const [ia, ib] = [await load(a), await load(b)];
    if (ia.width !== ib.width || ia.height !== ib.height) return {size: [ia.width, ia.height, ib.width, ib.height]};
    const px = (img) => {
      const c = new OffscreenCanvas(img.width, img.height).getContext("2d");
      c.drawImage(img, 0, 0);
      return c.getImageData(0, 0, img.width, img.height).data;
    };
    const [pa, pb] = [px(ia), px(ib)];
    let sum = 0, off = 0;
    for (let i = 0; i < pa.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(pa[i + k] - pb[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 48) ++off;
    }
    const n = pa.length / 4;
    return {mean: sum / (3 * n), off: off / n};
  }, pngA.toString("base64"), pngB.toString("base64"));
}

test("the menu loads cleanly, looks like the desktop's and dumps what the harness dumps", async () => {
  const browser = await launch();
  try {
    // The manual clock moves only in the harness's fixed steps: the page and
    // the harness are then at the same frame of the same seed.
    const {page, problems} = await open(browser, "?clock=manual&ads=off&offline=off&seed=1");
    await page.evaluate(() => tinyhands.advance(3));
    await sleep(300);  // a few drawn frames of that state
    const shot = await page.screenshot({type: "png"});
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "th-shot-"));
    try {
      execFileSync(GAME, ["--headless", "--scene", "0", "--seed", "1", "--screenshot", dir, "--at", "3"]);
      const desk = fs.readFileSync(path.join(dir, "frame-003.000.png"));
      const diff = await compare(page, shot, desk);
      // Two rasterisers differ along the edges (measured: mean 2.0, 1.9 % of pixels); a
      // missing sprite or a shifted layout costs more than the margin left.
      assert.ok(diff.mean < 3 && diff.off < 0.03, `the page differs from the desktop: ${JSON.stringify(diff)}`);
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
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
  } finally {
    await browser.close();
  }
});

// Touches as a tablet sends them, through the DevTools protocol.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: p.id}))});
}
const toPage = (page, x, y) => page.evaluate((x, y) => tinyhands.toPage(x, y), x, y);

test("a finger taps Play, sound starts on that touch, and a piece is dragged home while a second finger is ignored", async () => {
  const browser = await launch();
  try {
    const {page, problems} = await open(browser, "?ads=off&offline=off&fullscreen=off");
    const cdp = await page.createCDPSession();
    // Nothing may sound before the first gesture, and nothing complains.
    assert.equal(await page.evaluate(() => !!(Module.thAudio && Module.thAudio.ctx)), false);
    await until(page, () => tinyhands.time() > 12, null, 40000);  // the intro, and Play at rest
    const play = find(await dump(page), "Play");
    const at = await toPage(page, play.position[0], play.position[1]);
    await touch(cdp, "touchStart", [{...at, id: 1}]);
    await sleep(50);
    await touch(cdp, "touchEnd", []);
    await until(page, () => Module.thAudio && Module.thAudio.ctx && Module.thAudio.ctx.state === "running");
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
  } finally {
    await browser.close();
  }
});

test("autoplay plays the whole chain to the last scene", async () => {
  const browser = await launch();
  try {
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
    assert.deepEqual(badLog(await dump(page)), []);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("the page asks only for its own files, stores nothing, and plays offline once loaded", async () => {
  const browser = await launch();
  try {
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
    await until(page, () => window.tinyhandsFirstFrame);
    await until(page, () => navigator.serviceWorker.controller !== null ||
                            navigator.serviceWorker.ready.then(() => true), null, 20000);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(1500);  // the worker's own fetches of the offline copy
    const own = new Set(["/", "/index.html", "/page.js", "/files.json", "/tinyhands.js", "/tinyhands.wasm", "/sw.js", "/manifest.webmanifest", "/icon.svg",
                         ...JSON.parse(fs.readFileSync(path.join(WEB, "files.json"), "utf8")).map((f) => "/" + f)]);
    const foreign = requests.filter((u) => {
      const url = new URL(u);
      return url.origin !== origin || !own.has(url.pathname);
    });
    assert.ok(requests.length > 10, "the network log was seen");
    assert.deepEqual(foreign, []);
    const stored = await page.evaluate(async () => ({
      cookie: document.cookie,
      local: localStorage.length,
      session: sessionStorage.length,
      idb: (await indexedDB.databases()).length,
    }));
    assert.deepEqual(stored, {cookie: "", local: 0, session: 0, idb: 0});
    // No network at all: the page comes back from the worker's copy.
    await page.setOfflineMode(true);
    await page.reload();
    await until(page, () => window.tinyhandsFirstFrame);
    assert.equal((await dump(page)).scene, 0);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("hiding the page pauses the clock and the sound, and showing it resumes both", async () => {
  const browser = await launch();
  try {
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
  } finally {
    await browser.close();
  }
});
