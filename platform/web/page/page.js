"use strict";
// The page's side of the game: options from the address, the game's files,
// the Back key, full screen and the offline copy.
(function () {
  // Where the files are and what the page does beside the game. Nothing from
  // outside changes them: the bench stages a copy of this file with its own
  // line here (bench/web/stage_page.py). `game: false` leaves out sound,
  // history, full screen and offline; `art: false` fetches only the atlas pages
  // the game draws from; `extra` adds files ({url, path}) to the game's.
  const cfg = {root: "", script: "tinyhands.js", extra: [], game: true, art: true};
  // The address is read here, once: the game hands every parameter to the
  // command line's option table (?mute, ?time-limit=20, ?seed=3); the page
  // keeps ?fullscreen=off and ?offline=off for itself (the tests' hooks,
  // tests/web/hooks.js, read ?clock=manual).
  const q = new URLSearchParams(location.search);
  // A browser set to reduce motion gets calm motion, as ?calm asks.
  if (!q.has("calm") && window.matchMedia && matchMedia("(prefers-reduced-motion: reduce)").matches) q.append("calm", "");
  const canvas = document.getElementById("canvas");
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("webglcontextlost", (e) => e.preventDefault());

  // The first WebGL context can take long to make (most of a second on a
  // software rasteriser), and making it blocks the main thread: a worker
  // makes a throwaway one at once, so that the game's own is quick.
  if (window.Worker && window.OffscreenCanvas) new Worker(cfg.root + "warm.js");
  // The code is fetched first (the largest file) and compiled off the main thread.
  const code = fetch(cfg.root + cfg.script.replace(/\.js$/, ".wasm"), {credentials: "same-origin"}).then((r) => {
    if (!r.ok) throw new Error(r.url + ": " + r.status);
    return r.arrayBuffer();
  }).then((bytes) => WebAssembly.compile(bytes));
  function instantiate(imports, done) {
    code.then((m) => WebAssembly.instantiate(m, imports)).then((instance) => done(instance), failed);
    return {};
  }

  function failed(e) {
    document.getElementById("loading").textContent = pageText("page.failed", "The game could not load. Try again later.");
    console.error("tinyhands: " + (e && e.message || e));
  }
  // The game did not start (an address naming no scene, a broken file): the
  // line the command line would print, and the way to start from the menu.
  function stopped(why) {
    const note = document.getElementById("loading");
    const text = document.createElement("p");
    text.textContent = why || "The game could not start.";
    const menu = document.createElement("a");
    const options = new URLSearchParams(location.search);
    options.delete("scene");
    menu.href = location.pathname + (String(options) ? "?" + options : "");
    menu.textContent = "Start from the menu";
    note.replaceChildren(text, menu);
    note.hidden = false;
    note.classList.add("stopped");
  }

  // Atlas pages are not in the file system: each is kept as its file and
  // decoded by the browser (straight alpha, no colour conversion) when the
  // game draws from it, then handed to WebGL (gl_painter.cpp), which takes
  // the bitmap. The file stays, so that a page freed, or lost with the WebGL
  // context, can be decoded again. The page fetches each and a worker
  // (art.js) takes the body in, decoding it at once if the game wants it
  // already: on the main thread both would wait while the game starts, and
  // the first frame with them. A browser that cannot hand a stream to a
  // worker reads and decodes here.
  const art = {};  // file system path -> {blob, loaded, wanted, decoding, bitmap, failed}
  const taker = (() => {
    try {
      const s = new ReadableStream();
      new MessageChannel().port1.postMessage(s, [s]);
      return new Worker(cfg.root + "art.js");
    } catch (e) {
      return null;
    }
  })();
  const taken = {};
  if (taker) taker.onmessage = (e) => taken[e.data.path](e.data);
  function fetchPage(path, wanted) {
    const a = art[path] = {wanted};
    a.loaded = fetch(cfg.root + path.slice(1)).then((r) => {
      if (!r.ok) throw new Error(path + ": " + r.status);
      if (!taker) return r.blob().then((blob) => ({blob}));
      return new Promise((resolve) => {
        taken[path] = resolve;
        taker.postMessage({path, body: r.body, decode: wanted}, [r.body]);
      });
    }).then((m) => {
      delete taken[path];
      if (m.error) throw new Error(m.error);
      a.blob = m.blob;
      if (m.bitmap || m.failed) {
        a.bitmap = m.bitmap;
        a.failed = m.failed;
        a.wanted = false;
      } else if (a.wanted) {
        decode(a);
      }
    }).catch((e) => {
      console.warn("tinyhands: " + e.message);
      a.failed = true;
    });
    return a;
  }
  function decode(a) {
    a.decoding = true;
    createImageBitmap(a.blob, {premultiplyAlpha: "none", colorSpaceConversion: "none"})
      .then((b) => { a.bitmap = b; }, () => { a.failed = true; })
      .then(() => { a.decoding = a.wanted = false; });
  }
  // The page when it is ready ({bitmap}; {failed} when it cannot be had), else null.
  function artPage(path) {
    const a = art[path] || fetchPage(path, true);
    if (a.bitmap || a.failed) return a;
    a.wanted = true;
    if (a.blob && !a.decoding) decode(a);
    return null;
  }
  // After the first frame, the rest of the pages in the order the chain
  // needs them, two at a time (a page the game asks for meanwhile goes ahead
  // of the queue); then the offline copy, whose worker finds them fetched.
  function fetchTheRest(pages) {
    const queue = pages.map((p) => "/" + p);
    const next = () => {
      while (queue.length && art[queue[0]]) queue.shift();
      return queue.length ? (art[queue[0]] || fetchPage(queue.shift(), false)).loaded.then(next) : Promise.resolve();
    };
    return Promise.all([next(), next()]);
  }

  // The bundle of the game's data files and the fonts go into the game's
  // in-memory file system before main runs.
  const data = fetch(cfg.root + "data.json").then((r) => {
    if (!r.ok) throw new Error(r.url + ": " + r.status);
    return r.json();
  }).then((bundle) => {
    // The first picture's pages come with the code, not after it: the
    // painter finds them fetched, or decoding.
    if (cfg.art) for (const p of bundle.first) artPage("/" + p);
    language = pickLanguage(bundle.languages);
    window.Module.arguments.push("--language", language);  // before main runs: the files come first
    const loading = document.getElementById("loading");
    if (!loading.hidden) loading.textContent = pageText("page.loading", loading.textContent, bundle);
    return bundle;
  });
  // The language: ?lang=CODE or ?language=CODE (the game warns once about one
  // it has no table for, and speaks English), else the one the corner's tile
  // chose last time (kept in the game's one storage item; the game would take
  // any language handed to it over that), else the first of the browser's
  // languages with a table ("es-MX" is "es"), else English. Its script font
  // comes before main; the other languages' follow after the first frame, for
  // the corner's tile.
  let language = "en", tables = null;
  function pickLanguage(languages) {
    const has = (code) => typeof code === "string" && Object.prototype.hasOwnProperty.call(languages, code);
    const asked = q.has("lang") ? q.get("lang") : q.get("language");
    if (asked !== null) return asked;
    if (!q.has("no-remember")) {
      let kept = null;
      try {
        kept = JSON.parse(localStorage.getItem("tinyhands"));
      } catch (e) {}  // none, refused (a private window) or not this game's: the game says so
      if (kept && kept.version === 1 && kept.settings && has(kept.settings.language)) return kept.settings.language;
    }
    for (const tag of navigator.languages || [navigator.language || ""]) {
      const code = String(tag).split(/[-_]/)[0].toLowerCase();
      if (has(code)) return code;
    }
    return "en";
  }
  function scriptFont(bundle, code) {
    const path = Object.prototype.hasOwnProperty.call(bundle.languages, code) ? bundle.languages[code] : "";
    return path ? [path] : [];
  }
  // The page's own lines, from the language's table once the bundle is here.
  function pageText(key, fallback, bundle) {
    if (bundle) tables = bundle.files;
    if (!tables) return fallback;
    for (const code of [language, "en"]) {
      const table = tables["assets/strings/" + code + ".json"];
      if (!table) continue;
      const text = JSON.parse(table)[key];
      if (text) return text;
    }
    return fallback;
  }
  const files = data.then((bundle) => Promise.all(bundle.fetch.concat(scriptFont(bundle, language)).map((path) => ({url: cfg.root + path, path: "/" + path})).concat(cfg.extra).map((f) =>
    fetch(f.url).then((r) => {
      if (!r.ok) throw new Error(f.url + ": " + r.status);
      return r.arrayBuffer();
    }).then((buf) => ({path: f.path, bytes: new Uint8Array(buf)})))).then((all) => ({bundle, all})));
  function loadFiles() {
    Module.addRunDependency("files");
    files.then(({bundle, all}) => {
      // Each folder made once, texts encoded by the browser: on a slow phone
      // writing some 300 files took a tenth of the time to the first frame.
      const made = new Set(), utf8 = new TextEncoder();
      const write = (path, bytes) => {
        const dir = path.slice(0, path.lastIndexOf("/"));
        if (!made.has(dir)) {
          Module.FS.mkdirTree(dir);
          made.add(dir);
        }
        Module.FS.writeFile(path, typeof bytes === "string" ? utf8.encode(bytes) : bytes);
      };
      for (const [path, text] of Object.entries(bundle.files)) write("/" + path, text);
      for (const f of all) write(f.path, f.bytes);
      Module.removeRunDependency("files");
    }, failed);
  }
  let offline = () => {};

  // Sound: the browser takes a moment to make its audio context (70 ms in a
  // fresh browser here), so it is made ahead, just after the first frame
  // (never in its way), and stays silent until the first gesture resumes it
  // (platform/web/audio.cpp). A gesture before then makes it there.
  function makeAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    const a = Module.thAudio || (Module.thAudio = {ctx: null, clips: {}, buffers: {}, voices: {}, made: 0});
    if (!cfg.game || !AudioContext || a.ctx) return;
    a.ctx = new AudioContext();
    if (a.ctx.state !== "suspended") a.ctx.suspend().catch(() => {});
  }

  window.Module = {
    canvas: canvas,
    arguments: [],
    address: [...q],
    preRun: [loadFiles],
    instantiateWasm: instantiate,
    artPage: artPage,
    print: (s) => console.log(s),
    printErr: (s) => console.warn(s),
    onFirstFrame: () => {
      // A standard mark, so that any tool (and the bench) can read when the game showed.
      performance.mark("first-frame");
      document.getElementById("loading").hidden = true;
      setTimeout(makeAudio, 0);
      if (cfg.art) data.then((bundle) => fetchTheRest(bundle.pages)).then(() => offline());
      data.then((bundle) => {
        const mine = scriptFont(bundle, language)[0];
        for (const path of new Set(Object.values(bundle.languages))) {
          if (!path || path === mine) continue;
          fetch(cfg.root + path).then((r) => r.ok ? r.arrayBuffer() : Promise.reject(new Error(path + ": " + r.status)))
            .then((buf) => Module.FS.writeFile("/" + path, new Uint8Array(buf)))
            .catch((e) => console.warn("tinyhands: " + e.message));
        }
      });
    },
    onFailed: stopped,
    // The game has ended (its leaving choice) and drawn its goodbye.
    onGoodbye: () => {
      if (Module.onEnded) Module.onEnded();
    },
  };

  const script = document.createElement("script");
  script.src = cfg.root + cfg.script;
  document.body.appendChild(script);
  if (!cfg.game) return;

  const call = (name, ret = null, types = [], args = []) => Module.calledRun ? Module.ccall(name, ret, types, args) : undefined;
  const kiosk = () => call("th_web_kiosk", "number") === 1;

  // The browser's back button or gesture is the device's Back key: the page
  // keeps one history entry of its own to catch it. The entry is made in a
  // gesture (the browser's back button skips entries made without one), again
  // in the first gesture after each Back, and at once after each Back that
  // the game takes, so that a second Back is caught too. In kiosk mode every
  // Back is the game's and the page never leaves by Back; otherwise a second
  // Back in a row (no touch between them) leaves, through the goodbye card as
  // the exit dialog's leave button does, and only the Back after it leaves the page.
  let guarded = false, ended = false, offered = false, backs = 0;
  const arm = () => {
    history.pushState({tinyhands: true}, "");
    guarded = true;
  };
  addEventListener("popstate", () => {
    guarded = !!(history.state && history.state.tinyhands);
    if (guarded || ended) return;  // forward again, or the game has ended: nothing to do
    if (kiosk() || backs++ === 0) {
      arm();
      call("th_web_back");
    } else {
      call("th_web_leave");
    }
  });
  // Full screen is offered on the first tap (only a gesture may ask for it);
  // in kiosk mode every gesture asks again once full screen has been left.
  function gesture() {
    if (ended) return;
    backs = 0;
    if (!guarded) arm();
    const el = document.documentElement;
    const ask = kiosk() || (!offered && q.get("fullscreen") !== "off");
    offered = true;
    if (ask && el.requestFullscreen && !document.fullscreenElement)
      el.requestFullscreen({navigationUI: "hide"}).catch(() => {});
  }
  addEventListener("pointerup", gesture, true);
  addEventListener("keydown", (e) => e.key !== "Escape" && gesture(), true);
  // Goodbye: the page gives the browser back, its own entry and full screen
  // dropped, so that Back now leaves.
  Module.onEnded = () => {
    ended = true;
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
    if (guarded) history.back();
  };

  // The offline copy (sw.js), registered once every file has come (its
  // worker fetches them all again at once, which would slow the first frame
  // on a slow network). The worker's script is always fetched past the HTTP
  // cache, so a new release is seen on the next visit; it installs beside
  // the running one and waits, and takes over when the page next opens. A
  // page kept open for long opens again when the game comes back to its main
  // menu from a scene.
  if (!("serviceWorker" in navigator) || q.get("offline") === "off") return;
  const sw = navigator.serviceWorker;
  let quiet = true, scene = -1;
  for (const type of ["pointerdown", "touchstart", "keydown"]) addEventListener(type, () => { quiet = false; }, true);
  // Another page of the game opened and the new release took over: this one
  // follows if nobody is playing in it.
  sw.addEventListener("controllerchange", () => quiet && location.reload());
  offline = () => sw.register("sw.js", {updateViaCache: "none"}).then((reg) => {
    const look = () => {
      const now = call("th_web_scene", "number");
      if (now === 0 && scene > 0) {
        quiet = true;
        if (reg.waiting) return location.reload();
      }
      if (now !== undefined) scene = now;
      setTimeout(look, 1000);
    };
    // A browser looks for a new release after a navigation too, but in its own time.
    if (sw.controller) reg.update().catch(() => {});  // offline: nothing to ask
    look();
  }, (e) => console.warn("tinyhands: no offline copy: " + e.message));
})();
