// The web benchmark, each page in a fresh headless Chromium, in alternating
// rounds; medians. The main figure: the real game page's first frame beside
// the peers' pages (PixiJS 8, Phaser 3) as a phone meets them (a slower CPU,
// a slow network), and the bytes received before it. Then the renderer rows:
// the reference workload on our backend's small page ("ours") and the peers'.
//   node run.mjs ORIGIN WEBDIR ROUNDS [OUT.json]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {launch} from "../../tests/web/browser.mjs";
import {median} from "./sides.mjs";

const [origin, webDir, roundsArg, jsonOut] = process.argv.slice(2);
const rounds = Number(roundsArg || 3);
const FRAMES = 300;
const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), {level: 9}).length;
const pages = {
  blank: {url: "bench/blank.html", code: ["bench/blank.html"]},
  // The renderer's page: our backend drawing the reference workload from one small atlas page.
  ours: {url: "bench/ours.html", code: ["bench/th-web-bench.js", "bench/th-web-bench.wasm"]},
  pixi: {url: "bench/pixi.html", code: ["bench/pixi.min.js", "bench/workload.js", "bench/pixi.html"], library: "bench/pixi.min.js"},
  phaser: {url: "bench/phaser.html", code: ["bench/phaser.min.js", "bench/workload.js", "bench/phaser.html"],
           library: "bench/phaser.min.js"},
};

async function once(name) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const files = new Set();
    page.on("requestfinished", (r) => {
      const u = new URL(r.url());
      if (u.origin === origin) files.add(decodeURIComponent(u.pathname.slice(1)));
    });
    const cdp = await page.createCDPSession();
    await cdp.send("Performance.enable");
    await page.goto(`${origin}/${pages[name].url}`);
    await page.waitForFunction(() => window.benchFirstFrame, {timeout: 60000, polling: 50});
    const first = await page.evaluate(() => window.benchFirstFrame);
    await new Promise((r) => setTimeout(r, 1000));  // past start-up
    const metric = async () => {
      const m = Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
      return {task: m.TaskDuration, frames: await page.evaluate(() => window.workload.frames)};
    };
    const a = await metric();
    await page.waitForFunction((n) => window.workload.frames >= n, {timeout: 60000, polling: 200}, a.frames + FRAMES);
    const b = await metric();
    const taskPerFrame = (b.task - a.task) * 1000 / (b.frames - a.frames);
    const page_ = [...files].filter((f) => fs.existsSync(path.join(webDir, f)));
    return {first, taskPerFrame, pageBytes: page_.reduce((s, f) => s + gz(f), 0)};
  } finally {
    await browser.close();
  }
}

// As the DevTools presets have them: slow 4G (150 ms, 1.6 Mbps down, 750 kbps
// up, each times 0.9) and 3G (400 ms, 500 kbps times 0.8 both ways), a CPU 4x slower.
const CONDITIONS = {
  fast: {label: "fast network, 1x CPU"},
  cpu4: {label: "4x CPU", cpu: 4},
  slow4g: {label: "slow 4G + 4x CPU", cpu: 4, net: {latency: 150, downloadThroughput: 1.6e6 * 0.9 / 8, uploadThroughput: 750e3 * 0.9 / 8}},
  "3g": {label: "3G + 4x CPU", cpu: 4, net: {latency: 400, downloadThroughput: 500e3 * 0.8 / 8, uploadThroughput: 500e3 * 0.8 / 8}},
};
// The pages a first visit is measured on: the real game (its menu) and the peers' workload pages.
const visits = {
  game: {url: "?ads=off&seed=7&offline=off&fullscreen=off", first: () => (performance.getEntriesByName("first-frame")[0] || {}).startTime},
  pixi: {url: "bench/pixi.html", first: () => window.benchFirstFrame},
  phaser: {url: "bench/phaser.html", first: () => window.benchFirstFrame},
};

// One first visit: ms from navigation start to the first drawn frame, and the
// bytes the network delivered before it (headers and bodies, as sent).
async function visit(name, cond) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    let offset = 0;  // the protocol's monotonic clock to wall time, in seconds
    const reqs = new Map();  // id -> {done, total, chunks: [[t, bytes]]}
    cdp.on("Network.requestWillBeSent", (e) => {
      offset = e.wallTime - e.timestamp;
      reqs.set(e.requestId, {url: new URL(e.request.url).pathname, chunks: []});
    });
    cdp.on("Network.dataReceived", (e) => reqs.get(e.requestId)?.chunks.push([e.timestamp, e.encodedDataLength]));
    cdp.on("Network.loadingFinished", (e) => Object.assign(reqs.get(e.requestId) || {}, {done: e.timestamp, total: e.encodedDataLength}));
    if (cond.net) await cdp.send("Network.emulateNetworkConditions", {offline: false, ...cond.net});
    if (cond.cpu) await cdp.send("Emulation.setCPUThrottlingRate", {rate: cond.cpu});
    await page.goto(`${origin}/${visits[name].url}`, {waitUntil: "domcontentloaded", timeout: 180000});
    await page.waitForFunction(visits[name].first, {timeout: 180000, polling: 50});
    const first = await page.evaluate(visits[name].first);
    const at = (await page.evaluate(() => performance.timeOrigin) + first) / 1000 - offset;  // the first frame on the protocol's clock
    let bytes = 0;
    const files = {};  // path -> bytes received before the first frame
    for (const r of reqs.values()) {
      const b = r.done !== undefined && r.done <= at ? r.total : r.chunks.filter(([t]) => t <= at).reduce((s, [, x]) => s + x, 0);
      bytes += b;
      if (b > 0) files[r.url] = (files[r.url] || 0) + b;
    }
    return {first, bytes, files};
  } finally {
    await browser.close();
  }
}

const results = Object.fromEntries(Object.keys(pages).map((k) => [k, []]));
// Every round opens each page once; the order turns round every other round
// so that a machine growing busier or quieter weighs on all pages alike.
for (let r = 0; r < rounds; ++r) {
  const order = Object.keys(pages);
  if (r % 2) order.reverse();
  for (const name of order) results[name].push(await once(name));
  process.stderr.write(`web bench: round ${r + 1} of ${rounds}\n`);
}
// The first visits: every round each condition, each page once, the pages'
// order turned round every other round.
const visitResults = {};
for (let r = 0; r < rounds; ++r) {
  for (const [c, cond] of Object.entries(CONDITIONS)) {
    const order = Object.keys(visits);
    if (r % 2) order.reverse();
    for (const name of order) ((visitResults[c] ||= {})[name] ||= []).push(await visit(name, cond));
  }
  process.stderr.write(`web bench: first visits, round ${r + 1} of ${rounds}\n`);
}
const out = {rounds, visits: {}};
for (const [c, byPage] of Object.entries(visitResults)) {
  out.visits[c] = {label: CONDITIONS[c].label};
  for (const [name, runs] of Object.entries(byPage))
    out.visits[c][name] = {firstFrameMs: median(runs.map((x) => x.first)), bytesBefore: median(runs.map((x) => x.bytes)),
                           firstFrameRange: [Math.min(...runs.map((x) => x.first)), Math.max(...runs.map((x) => x.first))]};
}
for (const [name, runs] of Object.entries(results)) {
  out[name] = {
    codeGzip: pages[name].code.reduce((s, f) => s + gz(f), 0),
    libraryGzip: pages[name].library ? gz(pages[name].library) : undefined,
    pageGzip: median(runs.map((x) => x.pageBytes)),
    firstFrameMs: median(runs.map((x) => x.first)),
    firstFrameRange: [Math.min(...runs.map((x) => x.first)), Math.max(...runs.map((x) => x.first))],
    taskMsPerFrame: median(runs.map((x) => x.taskPerFrame)),
  };
}
// The whole game page, as a person loads it (index.html, its code and every file it fetches).
// files.json lists them all with their sizes; the home-screen icons come only to install.
const listing = JSON.parse(fs.readFileSync(path.join(webDir, "files.json"), "utf8"));
const game = ["files.json", ...[...listing.page, ...listing.data].map((f) => f.path).filter((f) => !/^icon-\d+\.png$/.test(f))];
out.game = {codeGzip: gz("tinyhands.js") + gz("tinyhands.wasm"), pageGzip: game.reduce((s, f) => s + gz(f), 0)};
const kb = (b) => (b / 1000).toFixed(1) + " KB";
const ms = (x) => x.toFixed(0) + " ms";
console.log(`| first frame, first visit (median of ${rounds}; bytes received before it) | game page (menu) | PixiJS page | Phaser page |`);
console.log("|---|---|---|---|");
for (const v of Object.values(out.visits))
  console.log(`| ${v.label} | ${["game", "pixi", "phaser"].map((n) => `${ms(v[n].firstFrameMs)} (${kb(v[n].bytesBefore)})`).join(" | ")} |`);
console.log("");
console.log(`| renderer page | code gzip | page gzip | first frame (median, range of ${rounds}) | main-thread task / frame |`);
console.log("|---|---|---|---|---|");
for (const name of Object.keys(pages)) {
  const o = out[name];
  console.log(`| ${name === "ours" ? "ours (our renderer, one small atlas page)" : name} | ${kb(o.codeGzip)}${o.libraryGzip ? ` (library ${kb(o.libraryGzip)})` : ""} | ${kb(o.pageGzip)} | ` +
              `${o.firstFrameMs.toFixed(0)} ms (${o.firstFrameRange.map((x) => x.toFixed(0)).join("-")}) | ${o.taskMsPerFrame.toFixed(2)} ms |`);
}
console.log(`| the game page | ${kb(out.game.codeGzip)} | ${kb(out.game.pageGzip)} | | |`);
// What the game page's first frame waited for, as the network delivered it
// (compressed where the server sends a compressed copy; headers included):
// the first round on slow 4G.
const waited = visitResults.slow4g.game[0].files;
out.visits.slow4g.game.files = waited;
if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(out, null, 1));
console.log("");
console.log("| received before the game page's first frame (slow 4G, first round) | KB |");
console.log("|---|---|");
for (const [f, b] of Object.entries(waited).sort((a, b) => b[1] - a[1])) console.log(`| \`${f.replace(/^\//, "") || "index.html"}\` | ${(b / 1000).toFixed(1)} |`);
