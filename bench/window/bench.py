#!/usr/bin/env python3
"""The window's reference workload three ways, side by side (run under Xvfb).

Programs: our engine from a scene file (th-window-bench), a bare SDL2 program
(bare-sdl-bench) and LOVE 11.4, on SDL's default renderer (OpenGL, rasterised
on the CPU here) and on SDL's true software path. For each: start-up to the
first presented frame, CPU per frame ((600-frame run - 1-frame run) / 599) and
peak resident memory, as medians over alternating rounds; then the ratios.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

SOFTWARE = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}


def run(cmd, env_extra, frames_arg):
    env = dict(os.environ, **env_extra)
    t0 = time.time()
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd(frames_arg), env=env, capture_output=True, text=True)
    first = None
    for line in p.stdout.splitlines():
        if line.startswith("first-frame "):
            first = float(line.split()[1])
    stats = {}
    for line in p.stderr.splitlines():
        line = line.strip()
        for key, name in (("User time (seconds):", "user"), ("System time (seconds):", "sys"),
                          ("Maximum resident set size (kbytes):", "rss")):
            if line.startswith(key):
                stats[name] = float(line.split(":")[1])
    if first is None or "user" not in stats:
        sys.exit("bench: no result from %s (exit %d)\n%s" % (" ".join(cmd(frames_arg)), p.returncode, p.stderr[-2000:]))
    return {"start_ms": (first - t0) * 1000, "cpu_s": stats["user"] + stats["sys"], "rss_mb": stats["rss"] / 1024}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--game-scene", help="a shipped scene for the whole-game memory figure")
    ap.add_argument("--json", help="also write the medians to this file, keyed program/renderer")
    a = ap.parse_args()

    atlas = os.path.join(a.build, "atlas")
    index = json.load(open(os.path.join(atlas, "index.json")))
    bench = sorted(k for k in index["sprites"] if k.startswith("fixture/bench/"))
    page = index["pages"][index["sprites"][bench[0]]["page"]]["file"]
    rects = ";".join("%d,%d,%d,%d" % tuple(index["sprites"][k][f] for f in "xywh") for k in bench)
    png = os.path.join(atlas, page)
    ours = os.path.join(a.build, "bench", "window", "th-window-bench")
    bare = os.path.join(a.build, "bench", "window", "bare-sdl-bench")
    love_dir = os.path.join(a.source, "bench", "window", "love")

    programs = [
        ("ours", "gl", lambda n: [ours, "--renderer", "gl", "--frames", str(n), "--print-first-frame"], {}),
        ("ours", "software", lambda n: [ours, "--renderer", "software", "--frames", str(n), "--print-first-frame"], {}),
        ("ours", "auto", lambda n: [ours, "--frames", str(n), "--print-first-frame"], {}),
        ("bare", "gl", lambda n: [bare, png, rects, str(n)], {}),
        ("bare", "software", lambda n: [bare, png, rects, str(n)], SOFTWARE),
        ("love", "gl", lambda n: ["love", love_dir, png, rects, str(n)], {}),
    ]
    if a.game_scene:
        programs.append(("game", "auto", lambda n: [ours, "--scene", a.game_scene, "--frames", str(n),
                                                    "--print-first-frame"], {}))
    results = {(p, r): {"start": [], "cpu1": [], "cpuN": [], "rss": []} for p, r, _, _ in programs}
    for rnd in range(a.rounds):
        for p, r, cmd, env in programs:
            one = run(cmd, env, 1)
            many = run(cmd, env, a.frames)
            res = results[(p, r)]
            res["start"] += [one["start_ms"], many["start_ms"]]
            res["cpu1"].append(one["cpu_s"])
            res["cpuN"].append(many["cpu_s"])
            res["rss"].append(many["rss_mb"])
        print("round %d of %d done" % (rnd + 1, a.rounds), file=sys.stderr)

    med = {}
    for key, res in results.items():
        med[key] = {
            "start": statistics.median(res["start"]),
            "cpu": (statistics.median(res["cpuN"]) - statistics.median(res["cpu1"])) / (a.frames - 1) * 1000,
            "rss": statistics.median(res["rss"]),
        }
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"%s/%s" % k: v for k, v in med.items()}, f, indent=1)
    print("Medians of %d rounds, %d frames, 1280x720, 60 sprites of 64x64, 40 tweening:" % (a.rounds, a.frames))
    print("| program | renderer | start to first frame | CPU per frame | peak memory |")
    print("|---|---|---|---|---|")
    for p, r, _, _ in programs:
        m = med[(p, r)]
        print("| %s | %s | %.0f ms | %.2f ms | %.0f MB |" % (p, r, m["start"], m["cpu"], m["rss"]))

    def ratio(a_, b_, k):
        return med[a_][k] / med[b_][k] if med[b_][k] > 0 else float("nan")

    print()
    print("| comparison | start-up | CPU per frame | peak memory | goal |")
    print("|---|---|---|---|---|")
    for r in ("gl", "software"):
        print("| ours / bare SDL2 (%s) | %.2f | %.2f | %.2f | <= 1.5, 1.3, 1.5 |" % (
            r, ratio(("ours", r), ("bare", r), "start"), ratio(("ours", r), ("bare", r), "cpu"),
            ratio(("ours", r), ("bare", r), "rss")))
    print("| ours (its default) / LOVE | %.2f | %.2f | %.2f | <= 0.5, < 1 |" % (
        ratio(("ours", "auto"), ("love", "gl"), "start"), ratio(("ours", "auto"), ("love", "gl"), "cpu"),
        ratio(("ours", "auto"), ("love", "gl"), "rss")))
    if a.game_scene:
        print("| whole game (%s) / LOVE, memory | | | %.2f | < 1 |" % (
            os.path.basename(a.game_scene), ratio(("game", "auto"), ("love", "gl"), "rss")))


if __name__ == "__main__":
    main()
