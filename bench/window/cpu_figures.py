#!/usr/bin/env python3
"""What the game costs a player's machine in its window under Xvfb: the CPU on the menu (SDL's dummy audio
driver, nothing touched), the CPU and the peak memory while seven performers sing on a stage (SDL's disk
audio driver as the sound card), the frames around the singing start, and the time from launch to the
menu taking taps (its entrance over: every card and button at its full size, seen on the X screen).

    bench/window/cpu_figures.py [--build build/release] [--display :48] [--cores 4-7] [--runs 3] [--stage 2]

The game plays its own script (pointer drags on the loop icons). CPU is the process's user and system time
from /proc over a span of the wall clock: the menu from 3 s to 23 s after launch, the seven performers from
3 s after the seventh drop, for --hold seconds. The singing start's frames are the frame-time record's
frames from the first drop to 3 s after the seventh, set beside the p99 of the frames of the still menu
(its work: the drawing thread's CPU time). Launch to taps: the first X screen picture, polled every 2 ms,
that matches the menu's picture taken 5 s after launch at every probe point (the cards, the "Combos", "My
mixes" and "Share" buttons), within 12 of 255 a channel; the error bound is the 2 ms poll plus a screen read.
Needs: Xvfb (the screen is read through Xlib, as bench/window/measure.py does).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from measure import Screen, ensure_display, matches, percentile, rss_kb

SEVEN = [1, 2, 6, 11, 12, 16, 17]
# The finished menu in a 1280x720 window, away from what its idle animation moves: each card's ribbon and
# the foot of its body, the "Combos", "My mixes" and "Share" buttons.
TAP_PROBES = [(292, 505), (640, 505), (985, 505), (170, 540), (640, 540), (1110, 540), (283, 630), (693, 630),
              (973, 630)]
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def launch(args, work, script, audio):
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        # Past the age gate, the review prompt answered: no panel covers the menu or a stage.
        f.write('{"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 30, "REVIEW": 2}}')
    path = os.path.join(work, "script.txt")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    command = [os.path.join(args.build, "quibblo"), "--data", data, "--log", os.path.join(work, "log.txt"),
               "--ads", "no-fill", "--script", path, "--seed", "7", "--frame-times",
               os.path.join(work, "frames.txt")]
    if args.cores:
        command = ["taskset", "-c", args.cores] + command
    env = dict(os.environ, DISPLAY=args.display, SDL_AUDIODRIVER=audio,
               SDL_DISKAUDIOFILE=os.path.join(work, "capture.raw"))
    launched = time.monotonic()
    proc = subprocess.Popen(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc, launched


def frames(work):
    with open(os.path.join(work, "frames.txt")) as f:
        lines = f.read().splitlines()
    header = next(l[2:].split() for l in lines if l.startswith("# seconds"))
    return [dict(zip(header, map(float, l.split()))) for l in lines if l[:1].isdigit()]


def menu_run(args, work, screen, reference):
    proc, launched = launch(args, work, ["wait 25", "quit"], "dummy")
    out = {}
    while time.monotonic() < launched + 10:
        now = time.monotonic()
        if reference is not None and matches(screen.pixels(TAP_PROBES), reference, tolerance=12):
            out["taps_s"] = now - launched
            break
        if reference is None and now > launched + 5:
            out["reference"] = screen.pixels(TAP_PROBES)
            break
        time.sleep(0.002)
    time.sleep(max(0.0, launched + 3 - time.monotonic()))
    begin = cpu_seconds(proc.pid)
    time.sleep(20)
    out["menu_cpu"] = (cpu_seconds(proc.pid) - begin) / 20 * 100
    proc.wait(timeout=60)
    rows = frames(work)
    still = [r["cpu_ms"] for r in rows if 3 < r["seconds"] < 23]
    out["still_frames"] = len(still)
    out["still_p99"] = percentile(still, 99) if still else 0.0
    return out


def stage_run(args, work):
    script = ["wait 2", f"tap Stage{args.stage}Button", "wait 3"]
    for guy, icon in enumerate(SEVEN, start=1):
        script += [f'drag "LoopIcon {icon}" "IdleGuy {guy}" 0.15', "wait 0.3"]
    script += [f"wait {args.hold + 8}", "quit"]
    proc, launched = launch(args, work, script, "disk")
    seventh = launched + 5 + 7 * 0.45
    time.sleep(max(0.0, seventh + 3 - time.monotonic()))
    begin = cpu_seconds(proc.pid)
    time.sleep(args.hold)
    cpu = (cpu_seconds(proc.pid) - begin) / args.hold * 100
    peak = rss_kb(proc.pid, "VmHWM") / 1024
    proc.wait(timeout=60)
    rows = frames(work)
    # From the first drop to 3 s after the seventh, in the window's seconds (it opens just after launch).
    start = [r["cpu_ms"] for r in rows if 5 < r["seconds"] < 5 + 7 * 0.45 + 3]
    return {"seven_cpu": cpu, "peak_mb": peak, "start_max": max(start), "start_p99": percentile(start, 99),
            "start_frames": len(start)}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.path.join(root, "build", "release"))
    p.add_argument("--display", default=":48")
    p.add_argument("--cores", default="", help="taskset core list for the game, e.g. 4-7")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--stage", type=int, default=2, choices=[1, 2, 4])
    p.add_argument("--hold", type=float, default=30, help="seconds the seven performers are measured")
    args = p.parse_args()
    xvfb = ensure_display(args.display)
    try:
        screen = Screen(args.display)
        base = tempfile.mkdtemp(prefix="cpu-figures-")
        reference = menu_run(args, os.path.join(base, "reference"), screen, None)["reference"]
        for n in range(args.runs):
            load = os.getloadavg()[0]
            m = menu_run(args, os.path.join(base, f"menu{n + 1}"), screen, reference)
            s = stage_run(args, os.path.join(base, f"stage{n + 1}"))
            taps = f"{m['taps_s']:.3f} s" if "taps_s" in m else "not seen"
            print(f"run {n + 1} (load {load:.1f}): launch to taps {taps}; menu CPU {m['menu_cpu']:.1f} % "
                  f"({m['still_frames']} frames drawn in 20 s, work p99 {m['still_p99']:.1f} ms); seven "
                  f"performers CPU {s['seven_cpu']:.1f} %, peak {s['peak_mb']:.1f} MB; singing start's "
                  f"frames: work max {s['start_max']:.1f} ms, p99 {s['start_p99']:.1f} ms "
                  f"({s['start_frames']} frames)")
            sys.stdout.flush()
        shutil.rmtree(base, ignore_errors=True)
    finally:
        if xvfb:
            xvfb.terminate()


if __name__ == "__main__":
    main()
