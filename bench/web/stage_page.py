#!/usr/bin/env python3
"""The bench's copy of the game's page script: the same file with the bench's
own settings on its settings line. The bench's page sits in bench/ of its copy
of the site, runs the reference workload's code (th-web-bench) on the bench's
scene, and leaves out sound, history, full screen, offline and the art it does
not draw.
    stage_page.py SOURCE OUT"""
import re
import sys

SETTINGS = ('{root: "../", script: "bench/th-web-bench.js", extra: [{url: "scene.json", path: "/bench/scene.json"}], '
            'game: false, art: false}')

src, out = sys.argv[1:3]
with open(src, encoding="utf-8") as f:
    text = f.read()
text, n = re.subn(r"^(\s*const cfg = )\{.*\};$", lambda m: m.group(1) + SETTINGS + ";", text, flags=re.M)
if n != 1:
    sys.exit(f"stage_page: {src} has {n} settings lines (const cfg = {{...}};), not one")
with open(out, "w", encoding="utf-8") as f:
    f.write(text)
