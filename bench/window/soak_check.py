#!/usr/bin/env python3
"""The long windowed play checked from its own records: its audio trace (--audio-trace) and log (--log).

    bench/window/soak_check.py TRACE LOG [--loop-frames N]

A mix runs from a loop's start while no loop sounds to the moment none sounds again. In each, every loop
start must lie on the grid of the mix's first start (a whole number of loops after it), and the first loop
must play whole (the mix's next start no sooner than a loop after the first). Prints the starts, the largest
distance from the grid, the first loops cut short, the late starts and the buffer's steps from the log.
"""
import argparse
import collections
import re
import statistics


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("trace")
    p.add_argument("log")
    p.add_argument("--loop-frames", type=int, help="samples a loop (default: the commonest gap between starts)")
    args = p.parse_args()
    events = []
    with open(args.trace) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 4 and "/Beatboxer" in parts[2]:
                events.append((int(parts[0]), parts[1], parts[2] + "\t" + parts[3]))
    # At one sample, the starts first: a loop ending as the next begins leaves its mix running.
    events.sort(key=lambda e: (e[0], e[1] == "stop"))
    mixes, sounding, current = [], set(), None
    for sample, kind, voice in events:
        if kind == "start":
            if not sounding:
                current = []
                mixes.append(current)
            sounding.add(voice)
            current.append(sample)
        else:
            sounding.discard(voice)
    gaps = collections.Counter(b - a for m in mixes for a, b in zip(sorted(set(m)), sorted(set(m))[1:]))
    loop = args.loop_frames or (gaps.most_common(1)[0][0] if gaps else 0)
    off_grid, short, starts = [], [], 0
    for m in mixes:
        first = m[0]
        starts += len(m)
        for s in m:
            r = (s - first) % loop if loop else 0
            off_grid.append(min(r, loop - r))
        later = [s for s in m if s > first]
        if later and min(later) - first < loop:
            short.append((first, min(later) - first))
    with open(args.log) as f:
        log = f.read().splitlines()
    quit_line = next((l for l in reversed(log) if "late starts" in l), "")
    late = re.search(r"(\d+) late starts", quit_line)
    print(f"{len(mixes)} mixes, {starts} loop starts, a loop {loop} samples")
    print(f"largest distance from the mix's grid: {max(off_grid or [0])} samples")
    print(f"first loops cut short: {len(short)}" + "".join(f"\n  at {a}: {n} of {loop} samples" for a, n in short))
    print(f"late starts: {late.group(1) if late else '?'} ({quit_line.split('=> ')[-1] if quit_line else 'no quit line'})")
    for line in log:
        if "frames a buffer" in line:
            print("buffer: " + line.split("=> ", 1)[-1])


if __name__ == "__main__":
    main()
