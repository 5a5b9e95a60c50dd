// The web benchmark: our engine's page and the peers' (PixiJS 8, Phaser 3),
// each in a fresh headless Chromium, in alternating rounds; medians.
//   node run.mjs ORIGIN WEBDIR ROUNDS [OUT.json]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {launch} from "../../tests/web/browser.mjs";

const [origin, webDir, roundsArg, jsonOut] = process.argv.slice(2);
const rounds = Number(roundsArg || 3);
const FRAMES = 300;
const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), {level: 9}).length;
const pages = {
  blank: {url: "bench/blank.html", code: ["bench/blank.html"]},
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

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b), m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const results = Object.fromEntries(Object.keys(pages).map((k) => [k, []]));
// Every round opens each page once; the order turns round every other round
// so that a machine growing busier or quieter weighs on all pages alike.
for (let r = 0; r < rounds; ++r) {
  const order = Object.keys(pages);
  if (r % 2) order.reverse();
  for (const name of order) results[name].push(await once(name));
  process.stderr.write(`web bench: round ${r + 1} of ${rounds}\n`);
}
const out = {rounds};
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
const game = ["index.html", "page.js", "tinyhands.js", "tinyhands.wasm", "manifest.webmanifest", "icon.svg", "files.json",
              ...JSON.parse(fs.readFileSync(path.join(webDir, "files.json"), "utf8"))];
out.game = {codeGzip: gz("tinyhands.js") + gz("tinyhands.wasm"), pageGzip: game.reduce((s, f) => s + gz(f), 0)};
if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(out, null, 1));
const kb = (b) => (b / 1000).toFixed(1) + " KB";
console.log(`| page | code gzip | page gzip | first frame (median, range of ${rounds}) | main-thread task / frame |`);
console.log("|---|---|---|---|---|");
for (const name of Object.keys(pages)) {
  const o = out[name];
  console.log(`| ${name} | ${kb(o.codeGzip)}${o.libraryGzip ? ` (library ${kb(o.libraryGzip)})` : ""} | ${kb(o.pageGzip)} | ` +
              `${o.firstFrameMs.toFixed(0)} ms (${o.firstFrameRange.map((x) => x.toFixed(0)).join("-")}) | ${o.taskMsPerFrame.toFixed(2)} ms |`);
}
console.log(`| the game page | ${kb(out.game.codeGzip)} | ${kb(out.game.pageGzip)} | | |`);
