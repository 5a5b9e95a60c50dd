// Memory over a long play: the game page playing itself (autoplay, the whole
// chain again and again) and the PixiJS page of the reference workload, side
// by side in two headless Chromiums, their GPU process's and renderer's
// proportional set size (PSS, /proc) after each of the given minutes.
//   node memory.mjs ORIGIN [MINUTES...]      (default 1 10)
import fs from "node:fs";
import {launch} from "../../tests/web/browser.mjs";

const [origin, ...mins] = process.argv.slice(2);
const minutes = (mins.length ? mins : ["1", "10"]).map(Number);
const pages = {game: "?autoplay=1&ads=off&seed=7&offline=off&fullscreen=off", pixi: "bench/pixi.html"};

// The browser's processes by kind, from /proc: its children's command lines name their type.
function pss(rootPid) {
  const kids = new Map();
  for (const d of fs.readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const ppid = Number(fs.readFileSync(`/proc/${d}/stat`, "utf8").split(") ")[1].split(" ")[1]);
      (kids.get(ppid) || kids.set(ppid, []).get(ppid)).push(Number(d));
    } catch { /* gone meanwhile */ }
  }
  const out = {gpu: 0, renderer: 0};
  const walk = (pid) => {
    for (const k of kids.get(pid) || []) {
      try {
        const cmd = fs.readFileSync(`/proc/${k}/cmdline`, "utf8");
        const kb = Number(/Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${k}/smaps_rollup`, "utf8"))[1]);
        if (cmd.includes("--type=gpu-process")) out.gpu += kb;
        // The page's renderer is the largest (an empty tab's may be beside it).
        else if (cmd.includes("--type=renderer")) out.renderer = Math.max(out.renderer, kb);
      } catch { /* gone meanwhile */ }
      walk(k);
    }
  };
  walk(rootPid);
  return out;
}

const runs = {};
for (const [name, url] of Object.entries(pages)) {
  const browser = await launch();
  const page = await browser.newPage();
  await page.goto(`${origin}/${url}`);
  runs[name] = {browser, page, samples: []};
}
const start = Date.now();
for (const m of minutes) {
  await new Promise((r) => setTimeout(r, Math.max(0, start + m * 60000 - Date.now())));
  for (const [name, run] of Object.entries(runs)) {
    const s = pss(run.browser.process().pid);
    const scene = name === "game" ? await run.page.evaluate(() => tinyhands.dump().scene) : "";
    run.samples.push({minutes: m, ...s, scene});
    process.stderr.write(`memory: ${name} at ${m} min: GPU ${(s.gpu / 1024).toFixed(0)} MB, renderer ${(s.renderer / 1024).toFixed(0)} MB\n`);
  }
}
console.log(`| PSS, MB | ${minutes.map((m) => `${m} min`).join(" | ")} | last / first |`);
console.log(`|---|${minutes.map(() => "---|").join("")}---|`);
for (const [name, run] of Object.entries(runs)) {
  for (const kind of ["gpu", "renderer"]) {
    const v = run.samples.map((s) => s[kind] / 1024);
    console.log(`| ${name === "game" ? "game page, autoplay" : "PixiJS page"}: ${kind === "gpu" ? "GPU process" : "renderer"} | ${v.map((x) => x.toFixed(0)).join(" | ")} | ${(v[v.length - 1] / v[0]).toFixed(2)} |`);
  }
  await run.browser.close();
}
