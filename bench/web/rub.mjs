// How long a child rubs the foam full in the bath on a slow tablet: the page
// with Chromium's CPU throttled (RATE times slower, default 6), the bath
// scene opened at once, the soap squeezed, then one finger going round in the
// body area twice a second (a touch move every 8 ms of the page's clock, as a screen's digitiser sends them) until the
// foam is full. Prints, for each build directory, the frames the page drew a
// second while rubbing, and the game time and wall time the rubbing took (at
// 60 frames a second the rules make it 161 moving frames, 5.37 s).
//   node bench/web/rub.mjs RATE DIR [DIR...]   (e.g. build/web and an older build)
import path from "node:path";
import {launch} from "../../tests/web/browser.mjs";
import {serve} from "../../tests/web/site.mjs";

const [rateArg, ...dirs] = process.argv.slice(2);
const rate = Number(rateArg || 6);
const ports = (process.env.TH_WEB_PORTS || "8141-8149").split("-").map(Number);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function rub(origin) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.drawn = 0;
      const tick = () => {
        window.drawn++;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.goto(`${origin}/?ads=off&offline=off&fullscreen=off&scene=5`);
    await page.waitForFunction(() => window.tinyhandsFirstFrame || performance.getEntriesByName("first-frame").length,
                               {timeout: 60000, polling: 100});
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", {rate});
    const dump = () => page.evaluate(() => tinyhands.dump());
    const find = (d, name) => d.objects.find((o) => o.name === name);
    const at = (x, y) => page.evaluate((x, y) => tinyhands.toPage(x, y), x, y);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {type, touchPoints: points});
    // The soap, once its hint shows; then the sponge, once it can be taken.
    await page.waitForFunction(() => tinyhands.dump().objects.find((o) => o.name === "i").sprite.color[3] === 1,
                               {timeout: 60000, polling: 200});
    await page.waitForFunction(() => {
      const p = tinyhands.dump().objects.find((o) => o.name === "soap").position;
      return Math.abs(p[0] - 0.0013) < 0.01 && Math.abs(p[1] + 2.22) < 0.01;
    }, {timeout: 60000, polling: 200});
    const soap = find(await dump(), "soap");
    await touch("touchStart", [{...await at(soap.position[0], soap.position[1]), id: 1}]);
    await sleep(100);
    await touch("touchEnd", []);
    await page.waitForFunction(() => tinyhands.dump().objects.find((o) => o.name === "spang").behaviours.includes("s4_drag"),
                               {timeout: 60000, polling: 200});
    await sleep(500);
    const sponge = find(await dump(), "spang");
    // World to page is a scale and a shift: worked out once.
    const o = await at(0, 0), u = await at(1, 1);
    const d0 = await dump(), wall0 = Date.now(), drawn0 = await page.evaluate(() => window.drawn);
    // The hand lives in the page, as a screen's digitiser does: a touch move
    // every 8 ms of the page's own clock (the browser hands the game those
    // that came since the last frame), never held up by the test's messages.
    await page.evaluate((o, u, home) => {
      const canvas = document.getElementById("canvas");
      const toPage = (x, y) => ({x: o.x + (u.x - o.x) * x, y: o.y + (u.y - o.y) * y});
      const send = (type, p) => {
        const t = new Touch({identifier: 2, target: canvas, clientX: p.x, clientY: p.y});
        canvas.dispatchEvent(new TouchEvent(type, {touches: type === "touchend" ? [] : [t], changedTouches: [t],
                                                   bubbles: true, cancelable: true}));
      };
      send("touchstart", toPage(home[0], home[1]));
      const t0 = performance.now();
      window.moves = 0;
      window.hand = setInterval(() => {
        const turn = 2 * Math.PI * 2 * (performance.now() - t0) / 1000;
        send("touchmove", toPage(-0.3 + 0.4 * Math.cos(turn), -1.0 + 0.3 * Math.sin(turn)));
        window.moves++;
      }, 8);
      window.lift = () => {
        clearInterval(window.hand);
        send("touchend", toPage(-0.3, -1.0));
      };
    }, o, u, sponge.position);
    const foam = async () => find(await dump(), "bub").sprite.color[3];
    while ((await foam()) < 1 && Date.now() - wall0 < 120000) await sleep(250);
    const d1 = await dump(), wall = (Date.now() - wall0) / 1000, drawn = (await page.evaluate(() => window.drawn)) - drawn0;
    const moves = await page.evaluate(() => {
      window.lift();
      return window.moves;
    });
    return {fps: drawn / wall, moves: moves / wall, game: d1.time - d0.time, wall, full: find(d1, "bub").sprite.color[3] >= 1};
  } finally {
    await browser.close();
  }
}

const servers = await Promise.all(dirs.map((d, i) => serve(path.resolve(d), ports[0] + i)));
try {
  for (let i = 0; i < dirs.length; ++i) {
    const r = await rub(servers[i].origin);
    console.log(`${dirs[i]}: CPU ${rate}x slower, ${r.fps.toFixed(1)} frames/s drawn, ${r.moves.toFixed(0)} touch moves/s; rubbing took ${r.game.toFixed(2)} s of game, ` +
                `${r.wall.toFixed(2)} s of wall time${r.full ? "" : " (foam not full)"}`);
  }
} finally {
  for (const s of servers) s.server.kill();
}
