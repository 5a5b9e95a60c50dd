#!/usr/bin/env python3
"""One table of every figure and its peer, measured side by side in one run."""
import argparse
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "default")
GAME = os.path.join(BUILD, "app", "tinyhands")
BENCH = os.path.join(BUILD, "bench", "tinyhands-bench")


def chain_speed(rounds):
    """Headless: the whole chain (menu to the last scene and back through replay)."""
    script = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    script.write("autoplay 7 900\nautoplay 1 900\ndump\n")
    script.close()
    walls, game = [], None
    for _ in range(rounds):
        t0 = time.perf_counter()
        out = subprocess.run([GAME, "--headless", "--strict", "--script", script.name], capture_output=True,
                             text=True, check=True).stdout
        walls.append(time.perf_counter() - t0)
        game = json.loads(out.splitlines()[-1])["time"]
    os.unlink(script.name)
    wall = statistics.median(walls)
    return game, wall


SCENE_NAMES = ["menu", "s1", "s2", "s3", "mini", "s4", "s5", "s6"]


def engine_rows():
    """The tween step, the trigger check and the real scenes, medians of 5 repetitions."""
    out = subprocess.run([BENCH, "--benchmark_filter=TweenStep|TriggerScan|RealScene", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        per = b.get("per_tween_step")
        if per is not None and per < 1e-3:
            per *= 1e9  # the counter is kept in seconds
        rows[name] = per
        if name.startswith("BM_TriggerScan"):
            rows[name] = b["real_time"] / 1000.0 if b["time_unit"] == "ns" else b["real_time"]
        if name.startswith("BM_RealScene"):
            rows[name] = b  # counters: trigger_us, tween_us, colliders, tweens, frames
    return rows


def sizes():
    """Executable plus cooked assets, against LOVE's runtime plus the same game's data and code."""
    def total(paths):
        n = 0
        for p in paths:
            if os.path.isdir(p):
                for d, _, fs in os.walk(p):
                    n += sum(os.path.getsize(os.path.join(d, f)) for f in fs)
            elif os.path.exists(p):
                n += os.path.getsize(os.path.realpath(p))
        return n
    stripped = os.path.join(tempfile.gettempdir(), "tinyhands-stripped")
    shutil.copy(GAME, stripped)
    subprocess.run(["strip", stripped], check=True)
    data = [os.path.join(BUILD, "atlas"), os.path.join(ROOT, "assets", "scenes"), os.path.join(ROOT, "assets", "sounds"),
            os.path.join(ROOT, "assets", "fonts")]
    ours = total([stripped] + data)
    os.unlink(stripped)
    love = shutil.which("love")
    if not love:
        return ours, None
    runtime = [love] + glob.glob("/usr/lib/x86_64-linux-gnu/liblove*.so*") + glob.glob("/usr/lib/x86_64-linux-gnu/libluajit*.so*")
    theirs = total(runtime + data + [os.path.join(ROOT, "bench", "window", "love")])
    return ours, theirs


def window(rounds):
    out = os.path.join(tempfile.gettempdir(), "th-window-bench.json")
    subprocess.run([os.path.join(ROOT, "bench", "window", "run"), "--rounds", str(rounds), "--json", out], check=True,
                   stdout=sys.stderr)
    return json.load(open(out))


def scenes(rounds):
    out = os.path.join(tempfile.gettempdir(), "th-scenes-bench.json")
    subprocess.run([os.path.join(ROOT, "bench", "window", "scenes"), "--rounds", str(rounds), "--json", out], check=True,
                   stdout=sys.stderr)
    return json.load(open(out))


def web(rounds):
    out = os.path.join(tempfile.gettempdir(), "th-web-bench.json")
    subprocess.run([os.path.join(ROOT, "bench", "web", "run"), "--rounds", str(rounds), "--json", out], check=True,
                   stdout=sys.stderr)
    return json.load(open(out))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--skip-window", action="store_true")
    ap.add_argument("--skip-scenes", action="store_true")
    ap.add_argument("--skip-web", action="store_true", help="leave out the page in headless Chromium")
    a = ap.parse_args()
    rows = []

    game, wall = chain_speed(a.rounds)
    rows.append(("headless whole chain", "%.1f s of game in %.3f s" % (game, wall), "real time", "%.0fx" % (game / wall),
                 ">= 2000x"))
    t = engine_rows()
    real = {int(k.split("/")[1]): v for k, v in t.items() if k.startswith("BM_RealScene/")}
    if real:
        # The busiest real scene: the most time in the two phases a frame.
        busiest = max(real, key=lambda i: real[i]["trigger_us"] + real[i]["tween_us"])
        b = real[busiest]
        both = b["trigger_us"] + b["tween_us"]
        rows.append(("trigger check + tween step a frame, busiest real scene (%s: %d colliders, %d tweens)" %
                     (SCENE_NAMES[busiest], b["colliders"], b["tweens"]),
                     "%.2f us (%.2f + %.2f)" % (both, b["trigger_us"], b["tween_us"]), "1% of a 60 Hz frame: 167 us",
                     "%.3f" % (both / 166.7), "< 1, with room"))
    ours, tweeny, floor = t.get("BM_TweenStep/ours"), t.get("BM_TweenStep/tweeny"), t.get("BM_TweenStep/floor")
    rows.append(("tween step (10,000 tweens)", "%.2f ns" % ours, "tweeny %.2f ns" % tweeny, "%.2f" % (ours / tweeny), "<= 0.5"))
    rows.append(("tween step, the floor", "%.2f ns" % ours, "plain loop %.2f ns" % floor, "%.2f" % (ours / floor),
                 "information"))
    if "BM_TriggerScan" in t and "BM_TriggerScanMotionOnly" in t:
        check = t["BM_TriggerScan"] - t["BM_TriggerScanMotionOnly"]
        rows.append(("trigger check, 200 colliders (less the motion)", "%.1f us" % check, "1% of a 60 Hz frame: 167 us",
                     "%.2f" % (check / 166.7), "information"))
    if not a.skip_window:
        w = window(a.rounds)
        for r in ("gl", "software"):
            o, b = w[("ours/" + r)], w[("bare/" + r)]
            rows.append(("start-up, %s" % r, "%.0f ms" % o["start"], "bare SDL2 %.0f ms" % b["start"],
                         "%.2f" % (o["start"] / b["start"]), "<= 1.5"))
            rows.append(("CPU per frame, %s" % r, "%.2f ms" % o["cpu"], "bare SDL2 %.2f ms" % b["cpu"],
                         "%.2f" % (o["cpu"] / b["cpu"]), "<= 1.3"))
            rows.append(("peak memory, %s" % r, "%.0f MB" % o["rss"], "bare SDL2 %.0f MB" % b["rss"],
                         "%.2f" % (o["rss"] / b["rss"]), "<= 1.5"))
        o, l = w["ours/auto"], w["love/gl"]
        rows.append(("start-up, our default", "%.0f ms" % o["start"], "LOVE %.0f ms" % l["start"],
                     "%.2f" % (o["start"] / l["start"]), "<= 0.5"))
        rows.append(("CPU per frame, our default", "%.2f ms" % o["cpu"], "LOVE %.2f ms" % l["cpu"],
                     "%.2f" % (o["cpu"] / l["cpu"]), "< 1"))
        if "game/auto" in w:
            g = w["game/auto"]
            rows.append(("peak memory, whole game (menu)", "%.0f MB" % g["rss"], "LOVE %.0f MB" % l["rss"],
                         "%.2f" % (g["rss"] / l["rss"]), "< 1"))
        b = w["bare/software"]
        for r, name in (("software", "software"), ("auto", "our default")):
            if "whole/" + r in w:
                g = w["whole/" + r]
                rows.append(("start-up, whole game to the menu's first frame, %s" % name, "%.0f ms" % g["start"],
                             "bare SDL2 (reference workload, software) %.0f ms" % b["start"],
                             "%.2f" % (g["start"] / b["start"]), "<= 1.5"))
    if not a.skip_scenes:
        sc = scenes(max(1, min(a.rounds, 3)))
        for size in ("1280x720", "1920x1080"):
            for n in range(8):
                o, b = sc.get("%d/%s/ours" % (n, size)), sc.get("%d/%s/bare" % (n, size))
                if o and b:
                    # Its first 2 s, then its first 10 s, both from the scene's start.
                    rows.append(("CPU per frame, scene %d, %s, software, first 2 s / 10 s" % (n, size),
                                 "%.2f / %.2f ms" % (o["cpu_start"], o["cpu"]),
                                 "bare SDL2 replay %.2f / %.2f ms" % (b["cpu_start"], b["cpu"]),
                                 "%.2f / %.2f" % (o["cpu_start"] / b["cpu_start"], o["cpu"] / b["cpu"]),
                                 "<= 0.5" + (", <= 8 ms" if size == "1920x1080" else "")))
        o, b = sc["0/1280x720/ours"], sc["0/1280x720/bare"]
        rows.append(("start-up, whole game to the menu's first frame", "%.0f ms" % o["start"],
                     "bare SDL2 replay of that frame %.0f ms" % b["start"], "%.2f" % (o["start"] / b["start"]), "<= 1.5"))
    if not a.skip_web:
        wb = web(max(3, a.rounds))
        o, px, ph, g = wb["ours"], wb["pixi"], wb["phaser"], wb["game"]
        rows.append(("web: engine + game code, gzip (the game page)", "%.0f KB" % (g["codeGzip"] / 1e3),
                     "PixiJS library alone %.0f KB" % (px["libraryGzip"] / 1e3), "%.2f" % (g["codeGzip"] / px["libraryGzip"]),
                     "<= 1"))
        rows.append(("web: whole game page, gzip", "%.2f MB" % (g["pageGzip"] / 1e6), "3 MB", "%.2f" % (g["pageGzip"] / 3e6),
                     "<= 1"))
        # The main figure: the real game page's first visit as a phone meets it.
        v = wb["visits"]
        for cond, goal in (("fast", "information"), ("cpu4", "<= 1"), ("slow4g", "< 1, <= 5 s"), ("3g", "information")):
            gv, pv, hv = v[cond]["game"], v[cond]["pixi"], v[cond]["phaser"]
            rows.append(("web: game page to first frame, %s" % v[cond]["label"], "%.0f ms" % gv["firstFrameMs"],
                         "PixiJS %.0f ms, Phaser %.0f ms" % (pv["firstFrameMs"], hv["firstFrameMs"]),
                         "%.2f" % (gv["firstFrameMs"] / pv["firstFrameMs"]), goal))
        gv = v["slow4g"]["game"]
        rows.append(("web: bytes received before the game page's first frame (slow 4G)", "%.0f KB" % (gv["bytesBefore"] / 1e3),
                     "goal 600 KB", "%.2f" % (gv["bytesBefore"] / 600e3), "<= 1"))
        for peer, name in ((px, "PixiJS"), (ph, "Phaser")):
            rows.append(("web: navigation to first frame, reference workload (renderer page)", "%.0f ms" % o["firstFrameMs"],
                         "%s %.0f ms" % (name, peer["firstFrameMs"]), "%.2f" % (o["firstFrameMs"] / peer["firstFrameMs"]),
                         "< 1"))
        rows.append(("web: main-thread task a frame, reference workload (renderer page)", "%.2f ms" % o["taskMsPerFrame"],
                     "PixiJS %.2f ms" % px["taskMsPerFrame"], "%.2f" % (o["taskMsPerFrame"] / px["taskMsPerFrame"]), "<= 1"))
    ours_b, love_b = sizes()
    if love_b:
        rows.append(("executable + cooked assets", "%.1f MB" % (ours_b / 1e6), "LOVE runtime + same game %.1f MB" % (love_b / 1e6),
                     "%.2f" % (ours_b / love_b), "smaller"))
    print("| figure | ours | peer (same run) | ratio | goal |")
    print("|---|---|---|---|---|")
    for r in rows:
        print("| %s |" % " | ".join(r))


if __name__ == "__main__":
    main()
