// What the web bench scripts share: the median, and builds measured side by
// side (each site folder served on a port of its own, visited in turn every
// round, the order turned round every other round, so that a machine growing
// busier or quieter weighs on every build alike).
import {serve} from "../../tests/web/site.mjs";

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b), m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// `visit(origin)` for each folder in `dirs`, `rounds` times: its results, a list a folder.
export async function sideBySide(dirs, rounds, visit) {
  const first = Number((process.env.TH_WEB_PORTS || "8141-8149").split("-")[0]);
  const served = [];
  try {
    for (let i = 0; i < dirs.length; ++i) served.push(await serve(dirs[i], first + i));
    const runs = dirs.map(() => []);
    for (let r = 0; r < rounds; ++r) {
      const order = dirs.map((_, i) => i);
      if (r % 2) order.reverse();
      for (const i of order) runs[i].push(await visit(served[i].origin));
    }
    return runs;
  } finally {
    for (const s of served) s.server.kill();
  }
}
