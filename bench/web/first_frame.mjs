// The real game page's first frame on a first visit with the CPU 4x slower
// (fast network), for two or more builds side by side: each site folder is
// served and visited in a fresh headless Chromium, the builds' order turned
// round every other round; medians and ranges of ms from navigation start to
// performance.mark("first-frame"). For measuring one change against without it.
//   node bench/web/first_frame.mjs ROUNDS SITE [SITE...]   (e.g. build/site and a copy without the change)
import {launch} from "../../tests/web/browser.mjs";
import {median, sideBySide} from "./sides.mjs";

const [roundsArg, ...dirs] = process.argv.slice(2);
const rounds = Number(roundsArg || 6);
const cpu = Number(process.env.FIRST_FRAME_CPU || 4);

async function once(origin) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", {rate: cpu});
    await page.goto(`${origin}/?ads=off&seed=7&offline=off&fullscreen=off`, {waitUntil: "domcontentloaded"});
    await page.waitForFunction(() => performance.getEntriesByName("first-frame").length, {timeout: 60000, polling: 50});
    return await page.evaluate(() => performance.getEntriesByName("first-frame")[0].startTime);
  } finally {
    await browser.close();
  }
}

const runs = await sideBySide(dirs, rounds, once);
console.log(`| site (${rounds} rounds, ${cpu}x CPU) | first frame, median | range |`);
console.log("|---|---|---|");
for (let i = 0; i < dirs.length; ++i)
  console.log(`| ${dirs[i]} | ${median(runs[i]).toFixed(0)} ms | ${Math.min(...runs[i]).toFixed(0)}-${Math.max(...runs[i]).toFixed(0)} ms |`);
