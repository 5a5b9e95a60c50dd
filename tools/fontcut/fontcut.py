#!/usr/bin/env python3
"""Cuts the fonts the string tables need beside the game's own (Andika) from
Debian's Noto fonts, to the letters each language's table writes: one small
font a script, <out>/<font>.otf, and their licence beside them.

A language names its font in assets/strings/languages.json ("arabic"); the
table below says which Debian file (and which face of a collection) it
comes from. The Latin and Cyrillic tables need no font of their own."""
import argparse
import json
import logging
import os
import shutil

SOURCES = {
    "arabic": ("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", None),
    "devanagari": ("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", None),
    "cjk-sc": ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"),
    "cjk-jp": ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK JP"),
}
LICENCES = {"LICENSE-Noto.txt": "/usr/share/doc/fonts-noto-core/copyright",
            "LICENSE-Noto-CJK.txt": "/usr/share/doc/fonts-noto-cjk/copyright"}
# Beside each table's own letters: digits, the gate's "_", the replacement
# character shown for broken text.
ALWAYS = "0123456789 _\uFFFD"


def open_font(path, face):
    from fontTools.ttLib import TTCollection, TTFont
    if face is None:
        return TTFont(path)
    for f in TTCollection(path).fonts:
        if f["name"].getDebugName(1) == face:
            return f
    raise SystemExit(f"fontcut: no face {face!r} in {path}")


def cut(src, face, letters, dst):
    from fontTools import subset
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    opt = subset.Options()
    opt.layout_features = ["*"]  # the shaper needs the script's joining and ligature rules
    opt.hinting = False  # the rasteriser does not hint
    opt.notdef_outline = True
    opt.name_IDs = ["*"]
    font = open_font(src, face)
    sub = subset.Subsetter(opt)
    sub.populate(unicodes=sorted({ord(c) for c in letters}))
    sub.subset(font)
    font.save(dst + ".tmp")
    os.replace(dst + ".tmp", dst)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--strings", required=True, help="assets/strings")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    with open(os.path.join(a.strings, "languages.json"), encoding="utf-8") as f:
        languages = json.load(f)["languages"]
    letters = {}
    for lang in languages:
        if not lang.get("font"):
            continue
        if lang["font"] not in SOURCES:
            raise SystemExit(f"fontcut: {lang['code']}: no source for the font {lang['font']!r}")
        with open(os.path.join(a.strings, lang["code"] + ".json"), encoding="utf-8") as f:
            texts = json.load(f)
        letters.setdefault(lang["font"], set(ALWAYS)).update("".join(texts.values()))
    os.makedirs(a.out, exist_ok=True)
    for name, chars in sorted(letters.items()):
        src, face = SOURCES[name]
        cut(src, face, "".join(chars - {"\n"}), os.path.join(a.out, name + ".otf"))
    for name, src in LICENCES.items():
        shutil.copyfile(src, os.path.join(a.out, name))


if __name__ == "__main__":
    main()
