#!/usr/bin/env python3
"""Lays out build/web: the page, its offline files, and the game's data the
page fetches from its own origin: the scene files, sound recipes and atlas
index as one bundle (data.json), beside the fonts and the atlas pages.
files.json lists every file of the game's data.

What the page ships is made smaller than the desktop's copy, pixel for pixel
the same: the atlas pages as lossless WebP (the browser decodes them), and
the fonts cut to the letters the game writes (renamed, as their licence asks
of a changed font)."""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys

# What the game writes is ASCII; Latin-1, the usual quotes and dashes, the
# ellipsis and the replacement character (shown for broken text) come along.
FONT_TEXT = "U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201D,U+2026,U+FFFD"
FONTS = {"Andika-Regular.ttf": ("text-regular.ttf", "Regular"), "Andika-Bold.ttf": ("text-bold.ttf", "Bold")}
FONT_FAMILY = "Tiny Hands Text"


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)


def fresh(src, dst):
    """Made already, from this source by this script."""
    return os.path.exists(dst) and os.path.getmtime(dst) >= max(os.path.getmtime(src), os.path.getmtime(__file__))


def webp(cwebp, src, dst):
    """A PNG page as lossless WebP: every pixel kept, the colour under
    transparent pixels too (-exact), since sampling blends it in at edges."""
    if fresh(src, dst):
        return
    tmp = dst + ".tmp"
    subprocess.run([cwebp, "-quiet", "-lossless", "-exact", "-z", "9", "-metadata", "none", src, "-o", tmp], check=True)
    os.replace(tmp, dst)


def subset_font(src, dst, style):
    if fresh(src, dst):
        return
    import logging
    from fontTools import subset
    from fontTools.ttLib import TTFont
    # It says it drops the font maker's own table (Silt), which nothing here reads.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    opt = subset.Options()
    opt.layout_features = ["*"]  # stb_truetype kerns from any pair adjustment
    opt.hinting = False  # stb_truetype does not hint
    opt.notdef_outline = True
    font = TTFont(src)
    sub = subset.Subsetter(opt)
    sub.populate(unicodes=subset.parse_unicodes(FONT_TEXT))
    sub.subset(font)
    names = {1: FONT_FAMILY, 2: style, 3: f"{FONT_FAMILY} {style} (web subset of Andika)",
             4: f"{FONT_FAMILY} {style}", 6: FONT_FAMILY.replace(" ", "") + "-" + style,
             16: FONT_FAMILY, 17: style}
    table = font["name"]
    table.names = [n for n in table.names if n.nameID not in names and n.nameID not in (18, 21, 22, 25)]
    for nid, text in names.items():
        table.setName(text, nid, 3, 1, 0x409)
    font.save(dst + ".tmp")
    os.replace(dst + ".tmp", dst)


def art_keys(node, out):
    """Every art key a scene file names: sprites' art and animation frames.
    Particle presets draw the fx art, named by "fx/" in their table."""
    if isinstance(node, dict):
        for k, v in node.items():
            if k == "art" and isinstance(v, str):
                out.append(v)
            elif k == "frames" and isinstance(v, list):
                out.extend(f for f in v if isinstance(f, str))
            elif k == "particles" and isinstance(v, dict):
                out.append("fx/")
            else:
                art_keys(v, out)
    elif isinstance(node, list):
        for v in node:
            art_keys(v, out)


def chain_order(assets, index):
    """The atlas pages in the order the chain first needs them: the corner
    (kept in every scene) and the menu, then each build index in turn; pages
    no scene names (test art aside) last."""
    with open(os.path.join(assets, "scenes", "index.json")) as f:
        scenes = ["corner.json"] + [s for s in json.load(f)["scenes"] if s]
    page_of = {key: s["page"] for key, s in index["sprites"].items()}
    order = []
    for scene in scenes:
        with open(os.path.join(assets, "scenes", scene)) as f:
            keys = []
            art_keys(json.load(f), keys)
        for key in keys:
            pages = [p for k, p in page_of.items() if k.startswith(key)] if key.endswith("/") else [page_of.get(key)]
            for p in pages:
                if p is not None and p not in order:
                    order.append(p)
    order += [p for p in range(len(index["pages"])) if p not in order]
    return order


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--atlas", required=True)
    ap.add_argument("--icons", required=True, help="the cooked home-screen icons (PNG)")
    ap.add_argument("--out", required=True)
    ap.add_argument("--cwebp", default="cwebp")
    a = ap.parse_args()
    if not os.path.exists(os.path.join(a.atlas, "index.json")):
        sys.exit(f"stage: no cooked atlas in {a.atlas} (build the native th_atlas target first: scripts/web does)")
    assets = os.path.join(a.source, "assets")
    data = []  # paths under out/, also where the page puts them in its file system
    # Scene files, sound recipes and string tables, what the game reads at run
    # time, go into the bundle (about 15 KB compressed: one request, not thirty).
    bundle = {}
    for sub in ("scenes", "sounds", "strings"):
        for name in sorted(os.listdir(os.path.join(assets, sub))):
            if name.endswith(".json"):
                with open(os.path.join(assets, sub, name), encoding="utf-8") as f:
                    bundle[f"assets/{sub}/{name}"] = f.read()
    os.makedirs(os.path.join(a.out, "assets/fonts"), exist_ok=True)
    for name, (out, style) in FONTS.items():
        subset_font(os.path.join(assets, "fonts", name), os.path.join(a.out, "assets/fonts", out), style)
        data.append(f"assets/fonts/{out}")
    copy(os.path.join(assets, "fonts", "LICENSE-Andika.txt"), os.path.join(a.out, "assets/fonts/LICENSE-Andika.txt"))

    # The atlas: its index names the WebP pages. Test art (the fixture folder)
    # is staged for the benchmark page but is not one of the game's files.
    with open(os.path.join(a.atlas, "index.json")) as f:
        index = json.load(f)
    os.makedirs(os.path.join(a.out, "atlas"), exist_ok=True)
    for name in os.listdir(os.path.join(a.out, "atlas")):
        if name.endswith(".png"):  # left by an older build
            os.remove(os.path.join(a.out, "atlas", name))
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        for page in index["pages"]:
            png = page["file"]
            page["file"] = os.path.splitext(png)[0] + ".webp"
            jobs.append(pool.submit(webp, a.cwebp, os.path.join(a.atlas, png), os.path.join(a.out, "atlas", page["file"])))
            if not png.startswith("fixture"):
                data.append(f"atlas/{page['file']}")
        for j in jobs:
            j.result()
    bundle["atlas/index.json"] = json.dumps(index, separators=(",", ":"))
    # The bench's peer pages find their sprites in the index on its own.
    with open(os.path.join(a.out, "atlas/index.json"), "w") as f:
        f.write(bundle["atlas/index.json"])
    pages = [f"atlas/{index['pages'][p]['file']}" for p in chain_order(assets, index)]
    # The bundle: the data files' text, the other files main needs (the fonts)
    # and the atlas pages in the order the chain needs them.
    with open(os.path.join(a.out, "data.json"), "w", encoding="utf-8") as f:
        json.dump({"files": bundle, "fetch": [d for d in data if d.startswith("assets/")],
                   "pages": [p for p in pages if p in data]}, f, separators=(",", ":"), ensure_ascii=False)
    data.insert(0, "data.json")
    for old in ("assets/scenes", "assets/sounds", "assets/strings"):  # plain files of an older build
        old = os.path.join(a.out, old)
        if os.path.isdir(old):
            shutil.rmtree(old)
        elif os.path.exists(old):
            os.remove(old)

    page_dir = os.path.join(a.source, "platform", "web", "page")
    page = sorted(os.listdir(page_dir))
    for name in page:
        copy(os.path.join(page_dir, name), os.path.join(a.out, name))
    icons = sorted(n for n in os.listdir(a.icons) if n.endswith(".png"))
    for name in icons:
        copy(os.path.join(a.icons, name), os.path.join(a.out, name))
    page += icons
    with open(os.path.join(a.out, "files.json"), "w") as f:
        json.dump(data, f, indent=0)
    # Everything the page needs offline; the cache's name changes with any byte.
    offline = ["./", "files.json", "tinyhands.js", "tinyhands.wasm"] + [p for p in page if p != "sw.js"] + data
    h = hashlib.sha256()
    for rel in offline[1:]:
        with open(os.path.join(a.out, rel), "rb") as f:
            h.update(rel.encode() + b"\0" + f.read())
    with open(os.path.join(a.out, "sw.js")) as f:
        sw = f.read()
    sw = sw.replace("@VERSION@", h.hexdigest()[:16]).replace("@FILES@", json.dumps(offline))
    with open(os.path.join(a.out, "sw.js"), "w") as f:
        f.write(sw)


if __name__ == "__main__":
    main()
