// The longest frame around a child's first touch of the game page: sound
// starts then, so that is where a page that makes its sound in one go
// stalls. Each build directory is served and loaded in a fresh headless
// Chromium in alternating rounds (the order turned round every other round); the first touch lands 2.5 s after the
// first frame (or FIRST_TOUCH_MS); medians of the longest animation-frame
// gap from the first frame to the touch and in the 4 s after it, of the
// touch's own time, and of the first frame (from navigation start).
//   node bench/web/first_touch.mjs ROUNDS DIR [DIR...]   (e.g. build/web and an older build)
import {launch} from "../../tests/web/browser.mjs";
import {median, sideBySide} from "./sides.mjs";

const [roundsArg, ...dirs] = process.argv.slice(2);
const rounds = Number(roundsArg || 5);
const touchAt = Number(process.env.FIRST_TOUCH_MS || 2500);

async function once(origin) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.frameTimes = [];
      const tick = (t) => {
        window.frameTimes.push(t);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.goto(`${origin}/?ads=off&offline=off&fullscreen=off`);
    await page.waitForFunction(() => performance.getEntriesByName("first-frame").length, {timeout: 60000, polling: 50});
    await new Promise((r) => setTimeout(r, touchAt));
    const cdp = await page.createCDPSession();
    const t0 = await page.evaluate(() => performance.now());
    await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x: 640, y: 300, id: 1}]});
    await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
    const touchMs = (await page.evaluate(() => performance.now())) - t0;
    await new Promise((r) => setTimeout(r, 4000));
    return {touchMs, first: await page.evaluate(() => performance.getEntriesByName("first-frame")[0].startTime), ...await page.evaluate((t0) => {
      const f = window.frameTimes;
      // Gaps between frames that both fall within [a, b].
      const longest = (a, b) => {
        let m = 0;
        for (let i = 1; i < f.length; ++i)
          if (f[i - 1] >= a && f[i] <= b) m = Math.max(m, f[i] - f[i - 1]);
        return m;
      };
      return {before: longest(performance.getEntriesByName("first-frame")[0].startTime, t0), after: longest(t0 - 20, t0 + 4000)};
    }, t0)};
  } finally {
    await browser.close();
  }
}

const runs = await sideBySide(dirs, rounds, once);
console.log("| page | first frame | longest frame, first frame to the first touch | longest frame, 4 s after it | the touch's own time |");
console.log("|---|---|---|---|---|");
for (let i = 0; i < dirs.length; ++i) {
  const m = (k) => median(runs[i].map((x) => x[k])).toFixed(1) + " ms";
  console.log(`| ${dirs[i]} | ${m("first")} | ${m("before")} | ${m("after")} | ${m("touchMs")} |`);
}
