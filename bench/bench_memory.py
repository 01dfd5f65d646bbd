#!/usr/bin/env python3
"""Resident memory of the game in a real window under Xvfb: one level on its own, against the same level
reached after visiting every scene the game ships (assets/scenes/*.json, the menu first), then the menu
again and the level from there, as a player comes to it. Each scene is shown for --dwell seconds; the last level is then left --settle seconds before its memory is read, the
same wait the level on its own gets. The two runs alternate their order from run to run; prints each run,
the medians with their spread, and the difference.

Usage: bench/bench_memory.py [--display :87] [--runs 3] [--dwell 2] [--settle 6] [--game build/craterrun]
       [--level level_1_1]
Needs Xvfb.
"""
import argparse, os, shutil, statistics, subprocess, tempfile, time

from bench_display import open_display, rss_mib, stop

FPS = 60  # script lines are numbered in frames; the window runs at 60 a second


def run(argv, env, seconds, marks=()):
    """Starts argv, reads its RSS at each of `marks` (seconds) and at the end; returns the readings."""
    p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    start = time.monotonic()
    readings = []
    try:
        for at in list(marks) + [seconds]:
            time.sleep(max(0.0, start + at - time.monotonic()))
            if p.poll() is not None:
                raise SystemExit(f"the game ended early (status {p.returncode}): {' '.join(argv)}")
            readings.append(rss_mib(p.pid))
    finally:
        stop(p)
    return readings


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--display", default=":87")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--dwell", type=float, default=2.0)
    ap.add_argument("--settle", type=float, default=6.0)
    ap.add_argument("--level", default="level_1_1")
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--game", default=os.path.join(here, "..", "build", "craterrun"))
    a = ap.parse_args()
    scenes = sorted(f[:-5] for f in os.listdir(os.path.join(here, "..", "assets", "scenes")) if f.endswith(".json"))
    tour = ["Main"] + [s for s in scenes if s not in ("Main", a.level)] + ["Main", a.level]

    xvfb = open_display(a.display)
    work = tempfile.mkdtemp(prefix="craterrun_bench_memory_")
    env = dict(os.environ, DISPLAY=a.display, SDL_AUDIODRIVER="none", HOME=work)
    game = os.path.abspath(a.game)
    script = os.path.join(work, "tour.txt")
    with open(script, "w") as f:
        for i, scene in enumerate(tour[1:], 1):
            f.write(f"{round(i * a.dwell * FPS)} load {scene}\n")
    marks = [(i + 1) * a.dwell - 0.1 for i in range(len(tour) - 1)]  # the end of each scene's stay
    tourSeconds = (len(tour) - 1) * a.dwell + a.settle

    alone, toured = [], []
    try:
        for r in range(a.runs):
            sides = [("alone", None), ("tour", script)]
            if r % 2:
                sides.reverse()
            for name, tour_script in sides:
                data = tempfile.mkdtemp(dir=work)
                if tour_script is None:
                    mib = run([game, "--data-dir", data, "--scene", a.level], env, a.settle)[-1]
                    alone.append(mib)
                    print(f"run {r + 1} {a.level} alone: {mib:6.1f} MiB after {a.settle:g} s")
                else:
                    readings = run([game, "--data-dir", data, "--script", tour_script], env, tourSeconds, marks)
                    toured.append(readings[-1])
                    stops = "  ".join(f"{s} {m:.1f}" for s, m in zip(tour, readings))
                    print(f"run {r + 1} tour (MiB at the end of each scene): {stops}")
                    print(f"run {r + 1} {a.level} after the tour: {readings[-1]:6.1f} MiB after {a.settle:g} s")
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if xvfb:
            xvfb.terminate()
    med_alone, med_tour = statistics.median(alone), statistics.median(toured)
    print(f"\nmedian (min .. max) over {a.runs} runs:")
    print(f"  {a.level} alone          {med_alone:6.1f} MiB ({min(alone):.1f} .. {max(alone):.1f})")
    print(f"  after every scene      {med_tour:6.1f} MiB ({min(toured):.1f} .. {max(toured):.1f})")
    print(f"  difference             {med_tour - med_alone:+6.1f} MiB")


if __name__ == "__main__":
    main()
