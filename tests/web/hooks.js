// The tests' hooks into the page, added by tests/web/browser.mjs to every page
// the tests open, before the page's own script: they do not ship in the page
// a family loads. `?clock=manual` stops the game's clock (it then moves only
// by tinyhands.advance, in the harness's fixed 1/60 s steps), and
// `window.tinyhands` gives the harness's dump and a few readings (through
// the exports of the tests' build of the code, tests/web/hooks.cpp); the
// goodbye sets window.tinyhandsEnded, and a game that cannot start
// window.tinyhandsStopped (to why).
(() => {
  const manual = new URLSearchParams(location.search).get("clock") === "manual";
  let module;
  // page.js sets window.Module once; the hooks add to it as it is set.
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set: (m) => {
      if (m === module) return;
      module = m;
      if (!m) return;
      if (manual) m.manualClock = true;
      const goodbye = m.onGoodbye;
      m.onGoodbye = () => {
        window.tinyhandsEnded = true;
        if (goodbye) goodbye();
      };
      const failed = m.onFailed;
      m.onFailed = (why) => {
        window.tinyhandsStopped = why || true;
        if (failed) failed(why);
      };
    },
  });
  const call = (name, ret = null, types = [], args = []) => module && module.calledRun ? module.ccall(name, ret, types, args) : undefined;
  window.tinyhands = {
    dump: () => JSON.parse(module.ccall("th_web_dump", "string", [], [])),
    time: () => module.ccall("th_web_time", "number", [], []),
    paused: () => module.ccall("th_web_paused", "number", [], []) === 1,
    // The atlas pages held as WebGL textures now.
    pagesHeld: () => module.ccall("th_web_pages_held", "string", [], []).split(",").filter((p) => p),
    advance: (s) => module.ccall("th_web_advance", null, ["number"], [s]),
    // A world point to the page's CSS pixels (where a finger would touch it).
    toPage: (x, y) => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return {x: r.left + module.ccall("th_web_page_x", "number", ["number", "number"], [x, y]),
              y: r.top + module.ccall("th_web_page_y", "number", ["number", "number"], [x, y])};
    },
    kiosk: () => call("th_web_kiosk", "number") === 1,
    // What the game's store links would do with this address.
    openUrl: (url) => call("th_web_open_url", null, ["string"], [url]),
  };
})();
