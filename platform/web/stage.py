#!/usr/bin/env python3
"""Lays out the site folder (build/site): only what a browser loads. The
page, its offline worker, and the game's data from its own origin: the scene
files, sound recipes, string tables and atlas index as one bundle
(data.json), beside the fonts and the atlas pages. files.json lists every
file the page loads with its size and hash; beside the text and code go
their precompressed copies.

What the page ships is made smaller than the desktop's copy, pixel for pixel
the same: the atlas pages as lossless WebP (the browser decodes them), and
the fonts cut to the letters the game writes (renamed, as their licence asks
of a changed font)."""
import argparse
import concurrent.futures
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

# What the game writes is ASCII and the letters of the string tables that
# Andika draws (the Latin and Cyrillic ones); Latin-1, the usual quotes and
# dashes, the ellipsis and the replacement character (shown for broken text)
# come along. The other scripts' fonts are cut by the native build
# (tools/fontcut), beside the atlas.
FONT_TEXT = "U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201D,U+2026,U+FFFD"
FONTS = {"Andika-Regular.ttf": ("text-regular.ttf", "Regular"), "Andika-Bold.ttf": ("text-bold.ttf", "Bold")}
FONT_FAMILY = "Tiny Hands Text"


def copy(src, dst):
    """Copies unless the same bytes are there already (their copies
    compressed earlier then stay fresh)."""
    with open(src, "rb") as f:
        data = f.read()
    if os.path.exists(dst):
        with open(dst, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)


def fresh(src, dst, *more):
    """Made already, from this source (and these files) by this script."""
    newest = max([os.path.getmtime(src), os.path.getmtime(__file__)] + [os.path.getmtime(m) for m in more])
    return os.path.exists(dst) and os.path.getmtime(dst) >= newest


def webp(cwebp, src, dst):
    """A PNG page as lossless WebP: every pixel kept, the colour under
    transparent pixels too (-exact), since sampling blends it in at edges."""
    if fresh(src, dst):
        return
    tmp = dst + ".tmp"
    subprocess.run([cwebp, "-quiet", "-lossless", "-exact", "-z", "9", "-metadata", "none", src, "-o", tmp], check=True)
    os.replace(tmp, dst)


def table_letters(strings, languages):
    """Every letter of every table (the game's font draws those it has, in
    any language), and the tables read."""
    letters, files = set(), [os.path.join(strings, "languages.json")]
    for lang in languages:
        files.append(os.path.join(strings, lang["code"] + ".json"))
        with open(files[-1], encoding="utf-8") as f:
            letters.update(ord(c) for c in "".join(json.load(f).values()) if c != "\n")
    return letters, files


def subset_font(src, dst, style, letters, tables):
    if fresh(src, dst, *tables):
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
    font = TTFont(src, recalcTimestamp=False)  # the source's date: the same bytes every build
    sub = subset.Subsetter(opt)
    sub.populate(unicodes=sorted(set(subset.parse_unicodes(FONT_TEXT)) | letters))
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


def read_png(path):
    """A cooked page's pixels: (width, height, rows of RGBA bytes). The cooker
    writes 8-bit RGBA, not interlaced, every row unfiltered (tools/artcook)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"stage: {path} is not a PNG")
    pos, idat, w = 8, [], 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit(f"stage: {path}: not the cooker's 8-bit RGBA")
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + n
    raw = zlib.decompress(b"".join(idat))
    stride = 1 + 4 * w
    rows = [raw[y * stride:(y + 1) * stride] for y in range(h)]
    if any(r[0] != 0 for r in rows):
        sys.exit(f"stage: {path}: a filtered row (the cooker writes none)")
    return w, h, [r[1:] for r in rows]


def write_png(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows), 6)) + chunk(b"IEND", b""))


def first_pages(atlas, index, first_path, assets, out, cwebp):
    """The pages the first picture draws from, packed afresh from the cooked
    pages (each sprite with its extruded border, so it draws the same): the
    corner's art, kept in every scene; the menu's that other scenes draw too;
    and the menu's own, freed with the menu. The index points those sprites
    at the new pages; their folder pages keep a copy for the scenes after.
    Returns the new pages' files."""
    with open(first_path) as f:
        first = json.load(f)
    with open(os.path.join(assets, "scenes", "index.json")) as f:
        table = json.load(f)["scenes"]
    others = []
    for scene in {s for s in table[1:] if s}:
        with open(os.path.join(assets, "scenes", scene)) as f:
            art_keys(json.load(f), others)
    shared = [k for k in first["scene"] if any(k == o or (o.endswith("/") and k.startswith(o)) for o in others)]
    pad, limit = index.get("pad", 2), 2048
    png_of = lambda k: os.path.join(atlas, os.path.splitext(index["pages"][index["sprites"][k]["page"]]["file"])[0] + ".png")
    made = []
    for group, keys in (("first-kept", first["kept"]), ("first-shared", shared),
                        ("first-scene", [k for k in first["scene"] if k not in shared])):
        boxes = sorted(((index["sprites"][k]["h"] + 2 * pad, index["sprites"][k]["w"] + 2 * pad, k) for k in keys),
                       key=lambda b: (-b[0], b[2]))
        if not boxes:
            continue
        # Shelves, tallest first, as the cooker packs; a page that is full starts another.
        sheets, x, y, shelf = [], 0, 0, 0
        for bh, bw, key in boxes:
            if sheets and x + bw > limit:
                x, y, shelf = 0, y + shelf, 0
            if not sheets or y + bh > limit:
                sheets.append({"place": {}, "w": 0, "h": 0})
                x = y = shelf = 0
            sheet = sheets[-1]
            sheet["place"][key] = (x, y)
            x, shelf = x + bw, max(shelf, bh)
            sheet["w"], sheet["h"] = max(sheet["w"], x), max(sheet["h"], y + shelf)
        for n, sheet in enumerate(sheets):
            name = f"{group}-{n}.webp"
            dst = os.path.join(out, "atlas", name)
            place, width, height = sheet["place"], sheet["w"], sheet["h"]
            sources = sorted({png_of(k) for k in place})
            if not fresh(first_path, dst, *sources):
                pixels = {}
                rows = [bytearray(4 * width) for _ in range(height)]
                for key, (dx, dy) in place.items():
                    s = index["sprites"][key]
                    src = png_of(key)
                    if src not in pixels:
                        pixels[src] = read_png(src)[2]
                    sx, sy, bw = s["x"] - pad, s["y"] - pad, s["w"] + 2 * pad
                    for r in range(s["h"] + 2 * pad):
                        rows[dy + r][4 * dx:4 * (dx + bw)] = pixels[src][sy + r][4 * sx:4 * (sx + bw)]
                png = dst[:-5] + ".png"
                write_png(png, width, height, rows)
                webp(cwebp, png, dst)
                os.remove(png)
            index["pages"].append({"file": name, "group": "first", "w": width, "h": height})
            for key, (dx, dy) in place.items():
                index["sprites"][key] = dict(index["sprites"][key], page=len(index["pages"]) - 1, x=dx + pad, y=dy + pad)
            made.append(f"atlas/{name}")
    return made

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
    no scene names (the bench's art aside) last."""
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


# What a browser decodes from a Content-Encoding: text and code (pictures are
# compressed already).
COMPRESSIBLE = (".html", ".js", ".wasm", ".json", ".webmanifest", ".svg", ".ttf")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def entry(out, rel):
    path = os.path.join(out, rel)
    return {"path": rel, "size": os.path.getsize(path), "sha256": sha256(path)}


def precompress(path, brotli):
    """Beside a file its .gz (and .br with brotli), for a server to send as
    they are; a copy that saves nothing is not kept."""
    size = os.path.getsize(path)
    variants = [(".gz", lambda src, dst: open(dst, "wb").write(gzip.compress(open(src, "rb").read(), 9, mtime=0)))]
    if brotli:
        variants.append((".br", lambda src, dst: subprocess.run([brotli, "-q", "11", "-f", "-n", "-o", dst, src], check=True)))
    for suffix, make in variants:
        dst = path + suffix
        if not fresh(path, dst):
            make(path, dst + ".tmp")
            os.chmod(dst + ".tmp", 0o644)  # brotli makes its output private
            os.replace(dst + ".tmp", dst)
        if os.path.getsize(dst) >= size:
            os.remove(dst)


def seal(out, source, brotli=None):
    """Writes files.json (every file the page loads, with its size and hash),
    the service worker stamped with the list's own hash, and the compressed
    copies. Run again on a folder whose files were changed, it seals them anew."""
    with open(os.path.join(out, "files.json")) as f:
        old = json.load(f)
    listing = {kind: [entry(out, e["path"]) for e in old[kind]] for kind in ("page", "data")}
    # One file a line, for a person reading it.
    text = ("{\n" + ",\n".join(f'"{kind}": [\n' + ",\n".join(json.dumps(e) for e in entries) + "\n]"
                                for kind, entries in listing.items()) + "\n}\n").encode()
    with open(os.path.join(out, "files.json"), "wb") as f:
        f.write(text)
    # The worker changes with any byte of the release, so browsers see a new one.
    with open(os.path.join(source, "platform", "web", "page", "sw.js")) as f:
        sw = f.read()
    sw = sw.replace("@LIST_SIZE@", str(len(text))).replace("@LIST_SHA256@", hashlib.sha256(text).hexdigest())
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(sw)
    kept = {"files.json", "sw.js"} | {e["path"] for kind in listing.values() for e in kind}
    for rel in sorted(kept):
        if rel.endswith(COMPRESSIBLE):
            precompress(os.path.join(out, rel), brotli)
    return kept


def prune(out, keep):
    """Removes what an older build left in the folder, so that it holds
    exactly this release."""
    for root, dirs, names in os.walk(out, topdown=False):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), out)
            base = rel[:-3] if rel.endswith((".gz", ".br")) else rel
            if rel not in keep and not (base in keep and os.path.exists(os.path.join(out, base))):
                os.remove(os.path.join(root, name))
        for name in dirs:
            if not os.listdir(os.path.join(root, name)):
                os.rmdir(os.path.join(root, name))


def scene_files(assets):
    """The scenes a player can reach: those of the build table, and the
    corner's (kept across every scene). Test scenes stay out."""
    with open(os.path.join(assets, "scenes", "index.json")) as f:
        table = json.load(f)["scenes"]
    return ["index.json"] + sorted({"corner.json", *(name for name in table if name)})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--atlas", help="the cooked atlas")
    ap.add_argument("--icons", help="the cooked home-screen icons (PNG)")
    ap.add_argument("--code", help="the folder holding tinyhands.js and tinyhands.wasm")
    ap.add_argument("--out", required=True)
    ap.add_argument("--cwebp", default="cwebp")
    ap.add_argument("--brotli", default=shutil.which("brotli"), help="brotli, for .br copies beside the .gz ones (found on the path)")
    ap.add_argument("--bench", action="store_true", help="the bench's atlas: its own art staged beside (the bench's folder, never the site)")
    ap.add_argument("--seal", action="store_true", help="only seal --out again after its files were changed")
    a = ap.parse_args()
    if a.seal:
        seal(a.out, a.source, a.brotli)
        return
    if not (a.atlas and a.icons and a.code):
        sys.exit("stage: --atlas, --icons and --code are needed")
    if not os.path.exists(os.path.join(a.atlas, "index.json")):
        sys.exit(f"stage: no cooked atlas in {a.atlas} (build the native th_atlas target first: scripts/web does)")
    first_art = os.path.join(a.atlas, "first-art.json")
    if not os.path.exists(first_art):
        sys.exit(f"stage: no {first_art} (build the native th_first_art target first: scripts/web does)")
    assets = os.path.join(a.source, "assets")
    data = []  # paths under out/, also where the page puts them in its file system
    # Scene files (those a player can reach), sound recipes and string
    # tables, what the game reads at run time, go into the bundle (about 15 KB
    # compressed: one request, not thirty).
    bundle = {}
    names = {"scenes": scene_files(assets)}
    for sub in ("scenes", "sounds", "strings"):
        for name in names.get(sub) or sorted(os.listdir(os.path.join(assets, sub))):
            if name.endswith(".json"):
                with open(os.path.join(assets, sub, name), encoding="utf-8") as f:
                    bundle[f"assets/{sub}/{name}"] = f.read()
    os.makedirs(os.path.join(a.out, "assets/fonts"), exist_ok=True)
    with open(os.path.join(assets, "strings", "languages.json"), encoding="utf-8") as f:
        table_list = json.load(f)["languages"]
    letters, tables = table_letters(os.path.join(assets, "strings"), table_list)
    for name, (out, style) in FONTS.items():
        subset_font(os.path.join(assets, "fonts", name), os.path.join(a.out, "assets/fonts", out), style, letters, tables)
        data.append(f"assets/fonts/{out}")
    # Not loaded by the page, but the fonts' licences travel with them.
    licence = "assets/fonts/LICENSE-Andika.txt"
    copy(os.path.join(assets, "fonts", "LICENSE-Andika.txt"), os.path.join(a.out, licence))
    # The script fonts, cut by the native build: the page fetches only the
    # current language's (data.json's "languages" names each one's).
    languages = {}
    for l in table_list:
        languages[l["code"]] = f"assets/fonts/{l['font']}.otf" if l.get("font") else ""
        if l.get("font"):
            copy(os.path.join(a.atlas, "fonts", l["font"] + ".otf"), os.path.join(a.out, languages[l["code"]]))
            if languages[l["code"]] not in data:
                data.append(languages[l["code"]])
    noto = ["assets/fonts/LICENSE-Noto.txt", "assets/fonts/LICENSE-Noto-CJK.txt"]
    for lic in noto:
        copy(os.path.join(a.atlas, "fonts", os.path.basename(lic)), os.path.join(a.out, lic))

    # The atlas: its index names the WebP pages. The game's atlas holds the
    # game's art only; the bench's (--bench) also the bench's own (bench/art).
    with open(os.path.join(a.atlas, "index.json")) as f:
        index = json.load(f)
    os.makedirs(os.path.join(a.out, "atlas"), exist_ok=True)
    bench = []
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        for page in index["pages"]:
            png = page["file"]
            page["file"] = os.path.splitext(png)[0] + ".webp"
            jobs.append(pool.submit(webp, a.cwebp, os.path.join(a.atlas, png), os.path.join(a.out, "atlas", page["file"])))
            # The bench's art is there for its own page to ask for, not one of the game's files.
            (bench if a.bench and page.get("group") == "bench" else data).append(f"atlas/{page['file']}")
        for j in jobs:
            j.result()
    first = first_pages(a.atlas, index, first_art, assets, a.out, a.cwebp)
    data += first
    bundle["atlas/index.json"] = json.dumps(index, separators=(",", ":"))
    # The bench's peer pages find their sprites in the index on its own (the
    # game's page reads it from the bundle, so the site has no copy).
    if a.bench:
        with open(os.path.join(a.out, "atlas/index.json"), "w") as f:
            f.write(bundle["atlas/index.json"])
    pages = [f"atlas/{index['pages'][p]['file']}" for p in chain_order(assets, index)]
    # The bundle: the data files' text, the other files main needs (the fonts),
    # the first picture's pages (fetched at once) and the atlas pages in the
    # order the chain needs them.
    with open(os.path.join(a.out, "data.json"), "w", encoding="utf-8") as f:
        json.dump({"files": bundle, "fetch": [d for d in data if d.startswith("assets/") and d not in languages.values()],
                   "languages": languages,
                   "first": first, "pages": [p for p in pages if p in data]}, f, separators=(",", ":"), ensure_ascii=False)
    data.insert(0, "data.json")

    # The page itself: its own files, the home-screen icons and the code.
    page_dir = os.path.join(a.source, "platform", "web", "page")
    page = [n for n in sorted(os.listdir(page_dir)) if n != "sw.js"]
    for name in page:
        copy(os.path.join(page_dir, name), os.path.join(a.out, name))
    icons = sorted(n for n in os.listdir(a.icons) if n.endswith(".png"))
    for name in icons:
        copy(os.path.join(a.icons, name), os.path.join(a.out, name))
    for name in ("tinyhands.js", "tinyhands.wasm"):
        copy(os.path.join(a.code, name), os.path.join(a.out, name))
    page += icons + ["tinyhands.js", "tinyhands.wasm"]
    with open(os.path.join(a.out, "files.json"), "w") as f:
        json.dump({"page": [{"path": p} for p in page], "data": [{"path": p} for p in data]}, f)
    if a.bench:
        bench.append("atlas/index.json")
    prune(a.out, seal(a.out, a.source, a.brotli) | {licence, *noto, *bench})


if __name__ == "__main__":
    main()
