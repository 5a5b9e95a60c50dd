#!/usr/bin/env python3
"""Lays out build/web: the page, its offline files, and the game's data as
plain files the page fetches from its own origin (files.json lists them)."""
import argparse
import hashlib
import json
import os
import shutil
import sys


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--atlas", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    if not os.path.exists(os.path.join(a.atlas, "index.json")):
        sys.exit(f"stage: no cooked atlas in {a.atlas} (build the native th_atlas target first: scripts/web does)")
    assets = os.path.join(a.source, "assets")
    data = []  # paths under out/, also where the page puts them in its file system
    # Scene files, sound recipes and the font: what the game reads at run time.
    for sub, ext in (("scenes", ".json"), ("sounds", ".json"), ("fonts", ".ttf")):
        for name in sorted(os.listdir(os.path.join(assets, sub))):
            if name.endswith(ext):
                data.append(f"assets/{sub}/{name}")
    for name in sorted(os.listdir(a.atlas)):
        if name == "index.json" or name.endswith(".png"):
            data.append(f"atlas/{name}")
    for rel in data:
        src = os.path.join(a.atlas, rel[len("atlas/"):]) if rel.startswith("atlas/") else os.path.join(a.source, rel)
        copy(src, os.path.join(a.out, rel))
    copy(os.path.join(assets, "fonts", "LICENSE-Andika.txt"), os.path.join(a.out, "assets/fonts/LICENSE-Andika.txt"))
    page_dir = os.path.join(a.source, "platform", "web", "page")
    page = sorted(os.listdir(page_dir))
    for name in page:
        copy(os.path.join(page_dir, name), os.path.join(a.out, name))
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
