// Makes a WebGL context off the main thread and drops it. The browser's GPU
// side starts up meanwhile (most of a second on a software rasteriser) while
// the page fetches and starts the game; the game's own context is then quick.
try {
  const gl = new OffscreenCanvas(1, 1).getContext("webgl");
  const lose = gl && gl.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();
} catch (e) {
  // No WebGL in workers here: the game makes its context the slow way.
}
close();
