#!/usr/bin/env python3
"""The real scenes on SDL's software path, side by side with a bare SDL2 replay.

For each scene and window size the game plays a fixed autoplayed stretch from
the scene's own start (`--scene N --autoplay --fixed-step`, so every run draws
the same frames); `record-draws-bench` plays the same stretch once, the game
started the same way, and writes its draw list down; `replay-sdl-bench` then
draws that list the plain way, every frame whole.

Two stretches, both from the scene's second frame (its first is start-up):
its first seconds (`--start-frames`, 2 s: intros, art growing in, the first
copies of art), and its first ten seconds (`--frames`). CPU per frame of a
stretch of N frames is (CPU of an N-frame run - CPU of a 1-frame run) / (N - 1),
medians over rounds in which ours and the replay alternate. Start-up: the whole
game to its first frame (the menu) against the replay of that first frame.
Run under Xvfb (bench/window/scenes).
"""
import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import SOFTWARE, run  # noqa: E402

SIZES = ["1280x720", "1920x1080"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--frames", type=int, default=600, help="the whole stretch, from the scene's start")
    ap.add_argument("--start-frames", type=int, default=120, help="the scene's first seconds")
    ap.add_argument("--scenes", default="0,1,2,3,4,5,6,7")
    ap.add_argument("--sizes", default=",".join(SIZES))
    ap.add_argument("--json", help="also write the medians here")
    a = ap.parse_args()
    game = os.path.join(a.build, "app", "tinyhands")
    replay = os.path.join(a.build, "bench", "window", "replay-sdl-bench")
    recorder = os.path.join(a.build, "bench", "window", "record-draws-bench")
    work = tempfile.mkdtemp(prefix="th-scenes-")
    scenes = [int(s) for s in a.scenes.split(",")]
    sizes = a.sizes.split(",")
    lengths = (1, a.start_frames, a.frames)

    def ours(scene, size, program=()):
        return lambda n: [*(program or [game]), "--scene", str(scene), "--window", size, "--renderer", "software",
                          "--autoplay", "--fixed-step", "--uncapped", "--frames", str(n), "--print-first-frame"]

    def bare(dump, size):
        w, h = size.split("x")
        return lambda n: [replay, dump, w, h, str(n)]

    cases = []
    for s in scenes:
        for size in sizes:
            dump = os.path.join(work, "s%d-%s.txt" % (s, size))
            run(ours(s, size, (recorder, dump)), SOFTWARE, a.frames)
            cases.append(((s, size), ours(s, size), bare(dump, size)))
    res = {}
    for rnd in range(a.rounds):
        for key, o, b in cases:
            for who, cmd in (("ours", o), ("bare", b)):
                r = res.setdefault((key, who), {"cpu": {n: [] for n in lengths}, "start": [], "rss": []})
                for n in lengths:
                    got = run(cmd, SOFTWARE, n)
                    r["cpu"][n].append(got["cpu_s"])
                    if n == 1:
                        r["start"].append(got["start_ms"])
                    if n == a.frames:
                        r["rss"].append(got["rss_mb"])
        print("scenes: round %d of %d done" % (rnd + 1, a.rounds), file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)

    def per_frame(r, n):
        return (statistics.median(r["cpu"][n]) - statistics.median(r["cpu"][1])) / (n - 1) * 1000

    med = {}
    for (key, who), r in res.items():
        med["%d/%s/%s" % (key[0], key[1], who)] = {
            "cpu": per_frame(r, a.frames),
            "cpu_start": per_frame(r, a.start_frames),
            "start": statistics.median(r["start"]),
            "rss": statistics.median(r["rss"]),
        }
    if a.json:
        with open(a.json, "w") as f:
            json.dump(med, f, indent=1)
    print("Software path, medians of %d rounds; CPU per frame over the scene's first %d frames (from its second) and "
          "over its first %d:" % (a.rounds, a.start_frames, a.frames))
    print("| scene | size | first %d: ours | replay | ratio | first %d: ours | replay | ratio |" % (
        a.start_frames, a.frames))
    print("|---|---|---|---|---|---|---|---|")
    for s in scenes:
        for size in sizes:
            o, b = med["%d/%s/ours" % (s, size)], med["%d/%s/bare" % (s, size)]
            print("| %d | %s | %.2f ms | %.2f ms | %.2f | %.2f ms | %.2f ms | %.2f |" % (
                s, size, o["cpu_start"], b["cpu_start"], o["cpu_start"] / b["cpu_start"], o["cpu"], b["cpu"],
                o["cpu"] / b["cpu"]))
    if 0 in scenes and "1280x720" in sizes:
        o, b = med["0/1280x720/ours"], med["0/1280x720/bare"]
        print("\n| start-up to the first frame (menu, 1280x720) | ours %.0f ms | bare SDL2 %.0f ms | %.2f |" % (
            o["start"], b["start"], o["start"] / b["start"]))


if __name__ == "__main__":
    main()
