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
import tempfile
import time

SOFTWARE = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}


def run(cmd, env_extra, frames_arg):
    """One run: start to first frame, CPU (user + system, to the microsecond) and peak memory."""
    env = dict(os.environ, **env_extra)
    with tempfile.TemporaryFile("w+") as err:
        t0 = time.time()
        p = subprocess.Popen(cmd(frames_arg), env=env, stdout=subprocess.PIPE, stderr=err, text=True)
        out = p.stdout.read()
        _, status, use = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        errors = err.read()
    first = None
    for line in out.splitlines():
        if line.startswith("first-frame "):
            first = float(line.split()[1])
    if first is None:
        sys.exit("bench: no result from %s (exit %d)\n%s" % (" ".join(cmd(frames_arg)), p.returncode, errors[-2000:]))
    return {"start_ms": (first - t0) * 1000, "cpu_s": use.ru_utime + use.ru_stime, "rss_mb": use.ru_maxrss / 1024}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--game-scene", help="a shipped scene for the whole-game memory figure")
    ap.add_argument("--game", help="the game itself (tinyhands), for its start-up to the menu's first frame")
    ap.add_argument("--json", help="also write the medians to this file, keyed program/renderer")
    a = ap.parse_args()

    # The bench's sprites come from the bench's atlas (the game's art and bench/art).
    atlas = os.path.join(a.build, "bench-atlas")
    index = json.load(open(os.path.join(atlas, "index.json")))
    bench = sorted(k for k in index["sprites"] if k.startswith("bench/"))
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
    # The whole game's start: its own first scene (the menu, every piece of its
    # art) to its first frame, on the software path and on its default.
    start_only = set()
    if a.game:
        programs.append(("whole", "software", lambda n: [a.game, "--renderer", "software", "--frames", str(n),
                                                         "--print-first-frame"], {}))
        programs.append(("whole", "auto", lambda n: [a.game, "--frames", str(n), "--print-first-frame"], {}))
        start_only = {("whole", "software"), ("whole", "auto")}
    results = {(p, r): {"start": [], "cpu1": [], "cpuN": [], "rss": []} for p, r, _, _ in programs}
    for rnd in range(a.rounds):
        for p, r, cmd, env in programs:
            res = results[(p, r)]
            one = run(cmd, env, 1)
            res["start"].append(one["start_ms"])
            res["cpu1"].append(one["cpu_s"])
            if (p, r) in start_only:
                # Two starts a round, as the others have.
                res["start"].append(run(cmd, env, 1)["start_ms"])
                continue
            many = run(cmd, env, a.frames)
            res["start"].append(many["start_ms"])
            res["cpuN"].append(many["cpu_s"])
            res["rss"].append(many["rss_mb"])
        print("round %d of %d done" % (rnd + 1, a.rounds), file=sys.stderr)

    med = {}
    for key, res in results.items():
        med[key] = {"start": statistics.median(res["start"]), "cpu": float("nan"), "rss": float("nan")}
        if res["cpuN"]:
            med[key]["cpu"] = (statistics.median(res["cpuN"]) - statistics.median(res["cpu1"])) / (a.frames - 1) * 1000
            med[key]["rss"] = statistics.median(res["rss"])
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"%s/%s" % k: v for k, v in med.items()}, f, indent=1)
    print("Medians of %d rounds, %d frames, 1280x720, 60 sprites of 64x64, 40 tweening:" % (a.rounds, a.frames))
    print("| program | renderer | start to first frame | CPU per frame | peak memory |")
    print("|---|---|---|---|---|")
    for p, r, _, _ in programs:
        m = med[(p, r)]
        cpu = "" if m["cpu"] != m["cpu"] else "%.2f ms" % m["cpu"]  # NaN: start-up only
        rss = "" if m["rss"] != m["rss"] else "%.0f MB" % m["rss"]
        print("| %s | %s | %.0f ms | %s | %s |" % (p, r, m["start"], cpu, rss))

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
    if a.game:
        for r in ("software", "auto"):
            print("| whole game to the menu's first frame (%s) / bare SDL2 (software) | %.2f | | | <= 1.5 |" % (
                r, ratio(("whole", r), ("bare", "software"), "start")))


if __name__ == "__main__":
    main()
