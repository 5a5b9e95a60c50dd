// Where the game page's start goes: one first visit (CPU 4x slower, fast
// network) traced from navigation to performance.mark("first-frame"); prints
// the main thread's top-level tasks and the JavaScript/wasm functions with
// the most self time in that span, ms each. Writes the trace when given a file
// (open it in the DevTools performance panel).
//   node bench/web/profile_start.mjs SITE [TRACE.json]
import fs from "node:fs";
import {launch} from "../../tests/web/browser.mjs";
import {serve} from "../../tests/web/site.mjs";

const [dir, out] = process.argv.slice(2);
const port = Number((process.env.TH_WEB_PORTS || "8141").split("-")[0]);
const {server, origin} = await serve(dir, port);
const browser = await launch();
try {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", {rate: 4});
  await page.tracing.start({categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "blink.user_timing",
                                         "disabled-by-default-v8.cpu_profiler", "loading", "gpu"]});
  await page.goto(`${origin}/?ads=off&seed=7&offline=off&fullscreen=off`, {waitUntil: "domcontentloaded"});
  await page.waitForFunction(() => performance.getEntriesByName("first-frame").length, {timeout: 60000, polling: 50});
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
  if (out) fs.writeFileSync(out, JSON.stringify(trace));
  const ev = trace.traceEvents;
  const mark = ev.find((e) => e.name === "first-frame");
  const nav = ev.find((e) => e.name === "navigationStart" && e.args?.data?.isLoadingMainFrame && e.args.data.documentLoaderURL?.startsWith(origin))
    || ev.find((e) => e.name === "navigationStart");
  const main = ev.find((e) => e.name === "thread_name" && e.args.name === "CrRendererMain" && e.pid === mark.pid);
  const [t0, t1] = [nav.ts, mark.ts];
  console.log(`first frame at ${((t1 - t0) / 1000).toFixed(0)} ms after navigation start`);
  // The renderer main thread's top-level tasks' children, by name (and script).
  const tasks = ev.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === "X" && e.ts >= t0 && e.ts <= t1);
  const top = tasks.filter((e) => e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask");
  const busy = top.reduce((s, e) => s + e.dur, 0);
  console.log(`main thread busy ${(busy / 1000).toFixed(0)} ms in ${top.length} tasks; the longest: ${top.map((e) => (e.dur / 1000).toFixed(0)).sort((a, b) => b - a).slice(0, 8).join(", ")} ms`);
  console.log("\n| main thread task longer than 8 ms | starts at | ms |\n|---|---|---|");
  const inside = (e, k) => k !== e && k.ts >= e.ts && k.ts < e.ts + e.dur && !top.includes(k);
  for (const e of top.filter((e) => e.dur > 8000).sort((a, b) => a.ts - b.ts)) {
    const what = tasks.filter((k) => inside(e, k)).sort((a, b) => b.dur - a.dur).slice(0, 2)
      .map((k) => k.name + (k.args?.data?.url ? " " + k.args.data.url.replace(origin, "") : "")).join(", ");
    console.log(`| ${what} | ${((e.ts - t0) / 1000).toFixed(0)} | ${(e.dur / 1000).toFixed(1)} |`);
  }
  const by = new Map();
  for (const e of tasks) {
    if (e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask") continue;
    const what = e.name + (e.args?.data?.url ? " " + e.args.data.url.replace(origin, "") : "") + (e.args?.data?.functionName ? " " + e.args.data.functionName : "");
    by.set(what, (by.get(what) || 0) + e.dur);
  }
  console.log("\n| main thread event (inclusive, nested ones counted in their parents too) | ms |\n|---|---|");
  for (const [k, v] of [...by].sort((a, b) => b[1] - a[1]).slice(0, 20)) console.log(`| ${k} | ${(v / 1000).toFixed(1)} |`);
  // The main thread's CPU profile: self time by function, sampled, in the same span.
  const profile = ev.find((e) => e.name === "Profile" && e.pid === main.pid && e.tid === main.tid);
  const nodes = new Map(), self = new Map();
  let ts = profile ? profile.args.data.startTime : 0;
  for (const e of ev.filter((e) => profile && e.name === "ProfileChunk" && e.pid === main.pid && e.id === profile.id)) {
    const d = e.args.data, p = d.cpuProfile || {};
    for (const n of p.nodes || []) nodes.set(n.id, n);
    (p.samples || []).forEach((id, i) => {
      ts += d.timeDeltas[i];
      if (ts < t0 || ts > t1 || !nodes.has(id)) return;
      const f = nodes.get(id).callFrame;
      const key = `${f.functionName || "(anonymous)"} ${(f.url || "").replace(origin, "")}`;
      self.set(key, (self.get(key) || 0) + d.timeDeltas[i]);
    });
  }
  console.log("\n| function (self time, main thread, sampled) | ms |\n|---|---|");
  for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`| ${k} | ${(v / 1000).toFixed(1)} |`);
} finally {
  await browser.close();
  server.kill();
}
