// The site folder as the tests read it.
import fs from "node:fs";
import path from "node:path";

export const ROOT = path.resolve(import.meta.dirname, "../..");
export const SITE = process.env.TH_WEB_DIR || path.join(ROOT, "build/site");
// The tests' copy of it: the same files with the tests' build of the code,
// which has the exports their hooks (hooks.js) call (tests/web/run stages it).
export const TEST_SITE = process.env.TH_WEB_TEST_DIR || path.join(ROOT, "build/web/test-site");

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
