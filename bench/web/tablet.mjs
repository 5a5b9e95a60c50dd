// A tablet's full pixel ratio: the game page playing itself in a 1024x768
// window at device pixel ratio 2 (a 2048x1536 drawing buffer) against ratio 1
// (1024x768, what a capped buffer would draw), in alternating rounds: the
// time between animation frames and the GPU process's CPU time a frame.
//   node tablet.mjs ORIGIN [ROUNDS]      (default 3)
import {launch} from "../../tests/web/browser.mjs";
import {median} from "./sides.mjs";

const [origin, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 3);
const SECONDS = 8;

async function once(ratio) {
  const browser = await launch({width: 1024, height: 768});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1024, height: 768, deviceScaleFactor: ratio});
    await page.goto(`${origin}/?autoplay=1&ads=off&seed=7&offline=off&fullscreen=off`);
    await page.waitForFunction(() => performance.getEntriesByName("first-frame").length, {timeout: 60000, polling: 100});
    await new Promise((r) => setTimeout(r, 3000));  // past start-up
    const buffer = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    const cdp = await browser.target().createCDPSession();
    const gpuCpu = async () => (await cdp.send("SystemInfo.getProcessInfo")).processInfo
      .filter((p) => p.type === "GPU").reduce((s, p) => s + p.cpuTime, 0);
    const c0 = await gpuCpu();
    const gaps = await page.evaluate((seconds) => new Promise((done) => {
      const t = [];
      const tick = (now) => {
        t.push(now);
        if (now - t[0] < seconds * 1000) requestAnimationFrame(tick);
        else done(t.slice(1).map((x, i) => x - t[i]));
      };
      requestAnimationFrame(tick);
    }), SECONDS);
    const c1 = await gpuCpu();
    gaps.sort((a, b) => a - b);
    return {buffer, frameMs: gaps[Math.floor(gaps.length / 2)], p95: gaps[Math.floor(gaps.length * 0.95)],
            gpuMsPerFrame: (c1 - c0) * 1000 / gaps.length};
  } finally {
    await browser.close();
  }
}

const results = {1: [], 2: []};
for (let r = 0; r < rounds; ++r)
  for (const ratio of r % 2 ? [2, 1] : [1, 2]) results[ratio].push(await once(ratio));
console.log("| drawing buffer | frame interval, median | 95th percentile | GPU process CPU a frame |");
console.log("|---|---|---|---|");
for (const ratio of [2, 1]) {
  const rs = results[ratio];
  console.log(`| ${rs[0].buffer.join("x")} (ratio ${ratio}) | ${median(rs.map((x) => x.frameMs)).toFixed(1)} ms | ` +
              `${median(rs.map((x) => x.p95)).toFixed(1)} ms | ${median(rs.map((x) => x.gpuMsPerFrame)).toFixed(2)} ms |`);
}
