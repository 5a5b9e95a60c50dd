// The atlas pages the site ships (lossless WebP from platform/web/stage.py)
// reach WebGL with the very bytes of the desktop's PNG pages, the colour
// under transparent pixels too, decoded the way page.js decodes them. The
// reference is libwebp's own decoder (dwebp): straight RGBA, as the file holds it.
import {test} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {withBrowser} from "./browser.mjs";
import {ATLAS, SITE as WEB} from "./site.mjs";


// FNV-1a over the bytes, here and in the page: a changed pixel changes it.
function fnv(px) {
  let h = 0x811c9dc5;
  for (let i = 0; i < px.length; ++i) h = Math.imul(h ^ px[i], 0x01000193);
  return (h >>> 0).toString(16) + ":" + px.length;
}

test("every atlas page reaches WebGL with the desktop PNG's exact pixels", async () => {
  const bundle = JSON.parse(fs.readFileSync(path.join(WEB, "data.json"), "utf8"));
  const index = JSON.parse(bundle.files["atlas/index.json"]);
  const shipped = index.pages;
  // The site ships every page of the game's atlas (which holds the game's art
  // only), each beside the PNG page it was made from, and the first picture's
  // pages, packed from the PNG pages' sprites.
  const all = JSON.parse(fs.readFileSync(path.join(ATLAS, "index.json"), "utf8"));
  const folder = shipped.filter((p) => p.group !== "first");
  assert.deepEqual(folder.map((p) => p.file.replace(/\.webp$/, ".png")),
                   all.pages.map((c) => c.file));
  assert.ok(shipped.length > folder.length, "no first pages");
  await withBrowser(async (browser) => {
    const page = await browser.newPage();
    await page.addScriptTag({content: fnv.toString()});
    for (let i = 0; i < shipped.length; ++i) {
      const b64 = (dir, file) => fs.readFileSync(path.join(dir, file)).toString("base64");
      // dwebp's PAM: a text header up to ENDHDR, then the RGBA rows.
      const pam = execFileSync("dwebp", ["-quiet", path.join(WEB, "atlas", shipped[i].file), "-pam", "-o", "-"],
                               {maxBuffer: 1 << 28});
      const body = pam.subarray(pam.indexOf("ENDHDR\n") + 7);
      const want = fnv(body);
      // A folder page is the whole of its PNG; a first page, each of its
      // sprites (with the border the cooker extrudes) where its PNG page has it.
      const first = shipped[i].group === "first";
      const pad = all.pad;
      const rects = Object.entries(index.sprites).filter(([, s]) => s.page === i).map(([key, s]) => {
        const c = all.sprites[key];
        return {key, png: all.pages[c.page].file, x: s.x - pad, y: s.y - pad, sx: c.x - pad, sy: c.y - pad,
                w: s.w + 2 * pad, h: s.h + 2 * pad};
      });
      const pngs = first ? [...new Set(rects.map((r) => r.png))] : [shipped[i].file.replace(/\.webp$/, ".png")];
      const r = await page.evaluate(async (webp, pngs, rects) => {
        const gl = document.createElement("canvas").getContext("webgl");
        // Both as page.js decodes: straight alpha, no colour conversion.
        const pixels = async (url) => {
          const bmp = await createImageBitmap(await (await fetch(url)).blob(),
                                              {premultiplyAlpha: "none", colorSpaceConversion: "none"});
          const tex = gl.createTexture();
          gl.bindTexture(gl.TEXTURE_2D, tex);
          gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bmp);
          gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
          gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
          const px = new Uint8Array(bmp.width * bmp.height * 4);
          gl.readPixels(0, 0, bmp.width, bmp.height, gl.RGBA, gl.UNSIGNED_BYTE, px);
          gl.deleteTexture(tex);
          return {w: bmp.width, h: bmp.height, px};
        };
        const cut = (img, x, y, w, h) => {
          const out = new Uint8Array(w * h * 4);
          for (let row = 0; row < h; ++row) out.set(img.px.subarray(((y + row) * img.w + x) * 4, ((y + row) * img.w + x + w) * 4), row * w * 4);
          return out;
        };
        const a = await pixels("data:image/webp;base64," + webp);
        const b = {};
        for (const [name, data] of Object.entries(pngs)) b[name] = await pixels("data:image/png;base64," + data);
        let partly = 0;
        for (let k = 3; k < a.px.length; k += 4) if (a.px[k] > 0 && a.px[k] < 255) ++partly;
        const png = rects ? null : Object.values(b)[0];
        return {size: [a.w, a.h, ...(png ? [png.w, png.h] : [a.w, a.h])], webp: window.fnv(a.px), png: png && window.fnv(png.px), partly,
                unlike: (rects || []).filter((r) => window.fnv(cut(a, r.x, r.y, r.w, r.h)) !== window.fnv(cut(b[r.png], r.sx, r.sy, r.w, r.h)))
                  .map((r) => r.key)};
      }, b64(path.join(WEB, "atlas"), shipped[i].file), Object.fromEntries(pngs.map((f) => [f, b64(ATLAS, f)])), first ? rects : null);
      const [w, h, pw, ph] = r.size;
      assert.deepEqual([w, h], [pw, ph], `${shipped[i].file}: not the PNG's size`);
      assert.deepEqual([w, h], [shipped[i].w, shipped[i].h], `${shipped[i].file}: not the index's size`);
      // Edges to blend, where premultiplying or a lossy encoder would show.
      assert.ok(r.partly > 0, `${shipped[i].file}: no partly transparent pixels to check`);
      assert.equal(r.webp, want, `${shipped[i].file}: WebGL holds other pixels than the file`);
      if (first) assert.deepEqual(r.unlike, [], `${shipped[i].file}: sprites unlike their PNG page's`);
      else assert.equal(r.png, want, `${shipped[i].file}: not the pixels of ${pngs[0]}`);
    }
  });
});
