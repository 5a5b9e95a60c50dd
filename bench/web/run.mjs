// The web benchmark: our engine's page and the peers' (PixiJS 8, Phaser 3),
// each in a fresh headless Chromium, in alternating rounds; medians.
//   node run.mjs ORIGIN WEBDIR ROUNDS
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {launch} from "../../tests/web/browser.mjs";

const [origin, webDir, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 3);
const FRAMES = 300;
const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), {level: 9}).length;
const pages = {
  blank: {url: "bench/blank.html", code: ["bench/blank.html"]},
  ours: {url: "bench/ours.html", code: ["bench/th-web-bench.js", "bench/th-web-bench.wasm"]},
  pixi: {url: "bench/pixi.html", code: ["bench/pixi.min.js", "bench/workload.js", "bench/pixi.html"]},
  phaser: {url: "bench/phaser.html", code: ["bench/phaser.min.js", "bench/workload.js", "bench/phaser.html"]},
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

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = Object.fromEntries(Object.keys(pages).map((k) => [k, []]));
for (let r = 0; r < rounds; ++r)
  for (const name of Object.keys(pages)) results[name].push(await once(name));
const out = {};
for (const [name, runs] of Object.entries(results)) {
  out[name] = {
    codeGzip: pages[name].code.reduce((s, f) => s + gz(f), 0),
    pageGzip: median(runs.map((x) => x.pageBytes)),
    firstFrameMs: median(runs.map((x) => x.first)),
    taskMsPerFrame: median(runs.map((x) => x.taskPerFrame)),
  };
}
// The whole game page, as a person loads it (index.html, its code and every file it fetches).
const game = ["index.html", "page.js", "tinyhands.js", "tinyhands.wasm", "manifest.webmanifest", "icon.svg", "files.json",
              ...JSON.parse(fs.readFileSync(path.join(webDir, "files.json"), "utf8"))];
out.game = {codeGzip: gz("tinyhands.js") + gz("tinyhands.wasm"), pageGzip: game.reduce((s, f) => s + gz(f), 0)};
console.log(JSON.stringify(out, null, 1));
