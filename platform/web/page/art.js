// Takes in atlas pages for page.js, and decodes the ones it asks for (the
// first picture's): here neither waits while the main thread starts the game
// (a file read or a decode asked for there is taken up only after that), so
// those pages are ready for the first frame. The file goes back too, to be
// decoded again when a page freed, or lost with the WebGL context, is drawn.
onmessage = (e) => {
  const {path, body, decode} = e.data;
  new Response(body).blob().then((blob) => {
    if (!decode) return postMessage({path, blob});
    return createImageBitmap(blob, {premultiplyAlpha: "none", colorSpaceConversion: "none"})
      .then((bitmap) => postMessage({path, blob, bitmap}, [bitmap]), () => postMessage({path, blob, failed: true}));
  }).catch((err) => postMessage({path, error: path + ": " + err.message}));
};
