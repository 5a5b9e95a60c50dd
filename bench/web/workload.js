// The reference workload of bench/window for the peers' pages: 60 sprites of
// 64x64 px from the cooked bench page, 40 of them ping-ponging position
// (0.45, 0.3 units) and scale (to 1.4) with a sine ease, 1280x720.
"use strict";
window.workload = {
  width: 1280, height: 720, ppu: 720 / 6.4, size: 64, background: 0xdef2ff,
  // The four bench sprites' rectangles in their atlas page.
  async atlas(root) {
    const index = await (await fetch(root + "atlas/index.json")).json();
    const keys = ["bench/sprite1", "bench/sprite2", "bench/sprite3", "bench/sprite4"];
    const rects = keys.map((k) => index.sprites[k]);
    return {url: root + "atlas/" + index.pages[rects[0].page].file, rects};
  },
  // Where sprite i rests (pixels) and its tween's period, as in bench/window/scene.json.
  home(i) {
    const x = -4.95 + (i % 10) * 1.1, y = -2.5 + Math.floor(i / 10);
    return {x: 640 + x * this.ppu, y: 360 - y * this.ppu, tweens: i < 40, time: 0.8 + 0.1 * (i % 5)};
  },
  // Marks the first frame drawn and counts frames for the runner.
  frames: 0,
  drawn() {
    if (this.frames++ === 0) window.benchFirstFrame = performance.now();
  },
};
