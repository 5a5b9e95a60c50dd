// The site folder as the tests read it.
import {spawn} from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export const ROOT = path.resolve(import.meta.dirname, "../..");
export const SITE = process.env.TH_WEB_DIR || path.join(ROOT, "build/site");
// The tests' copy of it: the same files with the tests' build of the code,
// which has the exports their hooks (hooks.js) call (tests/web/run stages it).
export const TEST_SITE = process.env.TH_WEB_TEST_DIR || path.join(ROOT, "build/web/test-site");
// Where an atlas of the native build is (its PNG pages and index.json).
export const ATLAS = process.env.TH_ATLAS || path.join(ROOT, "build/default/atlas");
const PORTS = process.env.TH_WEB_PORTS || "8141-8149";

// serve.py on a folder, on `port` or the first free one of a range
// ("8141-8149"): {server, origin} once it listens (kill the server when done;
// one that did not start is killed here). The tests and the bench start it so.
export async function serve(dir, port = PORTS) {
  const server = spawn("python3", [path.join(ROOT, "platform/web/serve.py"), "--dir", dir, "--port", String(port), "--quiet"],
                       {stdio: ["ignore", "pipe", "inherit"]});
  try {
    const origin = await new Promise((resolve, reject) => {
      server.stdout.once("data", (d) => {
        const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(d));
        m ? resolve(m[1]) : reject(new Error("serve: " + d));
      });
      server.once("exit", (code) => reject(new Error(`serve ${dir} exited with ${code}`)));
    });
    return {server, origin};
  } catch (e) {
    server.kill();
    throw e;
  }
}

// Every file under a folder, as paths relative to it.
export function listFolder(dir) {
  return fs.readdirSync(dir, {recursive: true}).filter((f) => fs.statSync(path.join(dir, f)).isFile())
    .map((f) => f.split(path.sep).join("/")).sort();
}

// files.json: {page, data}, each a list of {path, size, sha256}.
export const listing = (site = SITE) => JSON.parse(fs.readFileSync(path.join(site, "files.json"), "utf8"));

// What the page loads: the worker, its list and every file the list names.
export function pageLoads(site = SITE) {
  const l = listing(site);
  return ["files.json", "sw.js", ...l.page.map((f) => f.path), ...l.data.map((f) => f.path)].sort();
}
