#!/usr/bin/env python3
"""The game's window against the floor program, interleaved.

Each round runs the game's window benchmark (a level being played by the bot, unthrottled, with
--bench-frames) and then the floor (bench/floor: a bare SDL2 + OpenGL ES 2 window drawing as many lit
cubes), then the floor again with its edges smoothed the way the game's window smooths them (4
samples, --msaa), under Xvfb unless a display is given. It prints every figure's minimum and median over
the rounds, and the ratios game / floor against each floor. The machine may be shared: only the ratios
of one run mean anything, and the median ratio is the figure to quote.

    python3 bench/window_vs_floor.py [--build build] [--rounds 7] [--frames 300] [--level 30] [--cubes 36]
                                     [--msaa 4]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

LINE = re.compile(r"drawing (\d+)x(\d+): (\d+) frames, median ([\d.]+) ms, worst ([\d.]+) ms; "
                  r"frame ([\d.]+) ms; cpu ([\d.]+) ms; first frame ([\d.]+) ms")
FIGURES = [("cpu", 6, "CPU per frame"), ("draw", 3, "drawing"), ("frame", 5, "frame (swap to swap)"),
           ("start", 7, "start-up to first presented frame")]


def run(cmd):
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)
    for line in out.stdout.splitlines():
        m = LINE.search(line)
        if m:
            return {name: float(m.group(group + 1)) for name, group, _ in FIGURES}
    sys.exit("no timing line from %s (exit %d):\n%s%s" % (cmd[0], out.returncode, out.stdout, out.stderr))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--frames", type=int, default=300)
    ap.add_argument("--level", type=int, default=30, help="the level being played (1 and up)")
    ap.add_argument("--game", help="the game executable (default: BUILD/app/vantage)")
    ap.add_argument("--cubes", type=int, default=36, help="cubes the floor draws (level 30 has 36)")
    ap.add_argument("--msaa", type=int, default=4,
                    help="samples of the second floor, smoothing its edges as the game's window does (0: none)")
    args = ap.parse_args()
    if not 1 <= args.level <= 1000 or not 1 <= args.rounds <= 100 or not 1 <= args.frames <= 100000:
        sys.exit("--level, --rounds or --frames out of range")
    if not 0 <= args.msaa <= 64:
        sys.exit("--msaa out of range")
    game = args.game or os.path.join(args.build, "app", "vantage")
    floor = os.path.join(args.build, "bench", "window_floor")
    for exe in (game, floor):
        if not os.access(exe, os.X_OK):
            sys.exit("missing %s: build with the desktop player first" % exe)
    xvfb = [] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]

    work = tempfile.mkdtemp(prefix="vantage_window_bench_")
    try:
        # A data folder at the level asked for: the bot plays the levels before it headless.
        seed = os.path.join(work, "seed")
        if args.level > 1:
            subprocess.run([game, "--headless", "--autoplay", "--quiet", "--levels", str(args.level - 1),
                            "--data-dir", seed], check=True, stdout=subprocess.DEVNULL)
        floors = [("floor", [])] + ([("floor, %dx MSAA" % args.msaa, ["--msaa", str(args.msaa)])]
                                    if args.msaa else [])
        results = {"game": []}
        results.update({name: [] for name, _ in floors})
        for r in range(args.rounds):
            data = os.path.join(work, "round%d" % r)
            if os.path.isdir(seed):
                shutil.copytree(seed, data)
            results["game"].append(run(xvfb + [game, "--window", "--autoplay", "--unthrottled", "--quiet",
                                               "--bench-frames", "--frames", str(args.frames),
                                               "--data-dir", data]))
            for name, extra in floors:
                results[name].append(run(xvfb + [floor, "--cubes", str(args.cubes), "--frames",
                                                 str(args.frames)] + extra))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("level %d, %d cubes in the floor, %d frames, %d rounds interleaved (ms; min / median)" %
          (args.level, args.cubes, args.frames, args.rounds))
    for name, _ in floors:
        print("\nagainst the %s" % name)
        print("%-36s %19s %19s %15s" % ("", "game", name.split(",")[0], "ratio (median)"))
        for figure, _, label in FIGURES:
            g = [x[figure] for x in results["game"]]
            f = [x[figure] for x in results[name]]
            gm, fm = statistics.median(g), statistics.median(f)
            print("%-36s %8.3f / %8.3f %8.3f / %8.3f %8.2f (min %.2f)" %
                  (label, min(g), gm, min(f), fm, gm / fm if fm else 0, min(g) / min(f) if min(f) else 0))


if __name__ == "__main__":
    main()
