#!/usr/bin/env python3
"""Resident memory of the game in its window while the player visits stage 1, 2 and 4 in turn, dropping
seven performers in each, and goes back to the menu after each: what a stage that is left still holds.

    bench/window/stages_memory.py [--build build/release] [--display :77] [--cores 4-14] [--runs 1]

The game plays its own script (pointer drags on the loop icons, the exit button, the menu's stage cards)
under Xvfb with SDL's disk audio driver as the sound card. The resident size is read every 50 ms from
/proc; the moments the player leaves a stage are taken from the log ("StopAllLoops(7)": the exit stops the
seven performers). Prints, per stage, the peak while on it and the settled size on the menu after it (the
median of the samples 3 to 5 s after leaving), and the process's peak (VmHWM).
Needs: Xvfb.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from measure import ensure_display, rss_kb

STAGES = [1, 2, 4]
SEVEN = [1, 2, 6, 11, 12, 16, 17]
STAGE_SECONDS = 12  # with seven performers singing
MENU_SECONDS = 6
LEAVE_LINE = "StopAllLoops(7)"


def script_text():
    lines = ["wait 2"]
    for stage in STAGES:
        lines += [f"tap Stage{stage}Button", "wait 3"]
        for guy, icon in enumerate(SEVEN, start=1):
            lines += [f'drag "LoopIcon {icon}" "IdleGuy {guy}" 0.15', "wait 0.3"]
        lines += [f"wait {STAGE_SECONDS}", "tap ExitButton", f"wait {MENU_SECONDS}"]
    lines.append("quit")
    return "\n".join(lines) + "\n"


def run(args, work):
    data = os.path.join(work, "data")
    os.makedirs(data)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        # Past the age gate, the review prompt answered: no panel covers a stage.
        f.write('{"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 30, "REVIEW": 2}}')
    script = os.path.join(work, "visit.txt")
    with open(script, "w") as f:
        f.write(script_text())
    log = os.path.join(work, "log.txt")
    command = [os.path.join(args.build, "quibblo"), "--data", data, "--log", log, "--ads", "no-fill",
               "--script", script, "--seed", "7"]
    if args.cores:
        command = ["taskset", "-c", args.cores] + command
    env = dict(os.environ, DISPLAY=args.display, SDL_AUDIODRIVER="disk",
               SDL_DISKAUDIOFILE=os.path.join(work, "capture.raw"))
    proc = subprocess.Popen(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pid = proc.pid
    if args.cores:
        time.sleep(0.2)  # taskset execs the game in the same process
    samples, leaves, peak, seen = [], [], 0, 0
    start = time.monotonic()
    while proc.poll() is None:
        now = time.monotonic() - start
        rss = rss_kb(pid)
        peak = max(peak, rss_kb(pid, "VmHWM"))
        if rss:
            samples.append((now, rss))
        try:
            with open(log) as f:
                count = f.read().count(LEAVE_LINE)
        except OSError:
            count = 0
        while seen < count:
            leaves.append(now)
            seen += 1
        time.sleep(0.05)
    if len(leaves) != len(STAGES):
        sys.exit(f"stages_memory: saw {len(leaves)} of {len(STAGES)} stages left; see {log}")
    result, begin = [], 0.0
    for stage, left in zip(STAGES, leaves):
        on = [r for t, r in samples if begin <= t <= left]
        settled = [r for t, r in samples if left + 3 <= t <= left + 5]
        result.append((stage, max(on) / 1024, statistics.median(settled) / 1024))
        begin = left
    return result, peak / 1024


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.path.join(root, "build", "release"))
    p.add_argument("--display", default=":77")
    p.add_argument("--cores", default="", help="taskset core list for the game, e.g. 4-14")
    p.add_argument("--runs", type=int, default=1)
    p.add_argument("--keep", action="store_true", help="keep each run's folder (its log) and print its path")
    args = p.parse_args()
    xvfb = ensure_display(args.display)
    try:
        for n in range(args.runs):
            work = tempfile.mkdtemp(prefix="stages-memory-")
            stages, peak = run(args, work)
            print(f"run {n + 1}")
            for stage, on, settled in stages:
                print(f"  stage {stage}: peak on it {on:6.1f} MB, settled on the menu after it {settled:6.1f} MB")
            print(f"  process peak (VmHWM) {peak:6.1f} MB")
            if args.keep:
                print(f"  kept {work}")
            else:
                shutil.rmtree(work, ignore_errors=True)
    finally:
        if xvfb:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait()


if __name__ == "__main__":
    main()
