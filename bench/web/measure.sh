#!/usr/bin/env bash
# Serves build/web on a free local port and measures the page RUNS times (default 3): one line of figures
# a run (see measure.cjs), with the first drop at once and 4 s after the stage opened, then the median
# of the runs' drop-to-sound times and the most underruns a run had. Needs the page
# (scripts/build-web.sh) and its puppeteer-core.
#   bench/web/measure.sh [RUNS] [SCRIPT] [PRESET]   SCRIPT: measure.cjs, page_figures.cjs (the stages'
#   downloads) or phone_figures.cjs (a first visit on a phone's link); PRESET, for measure.cjs: desktop
#   (the default) or phone (a Pixel 5 in landscape, by touch, its CPU four times slower).
#   QUIBBLO_WEB_PAGE: another built page folder to serve than build/web (one kept from an earlier build)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
RUNS="${1:-3}"
CACHE="${QUIBBLO_WEB_CACHE:-$HOME/.cache/quibblo-web}"
export NODE_PATH="$CACHE/node/node_modules"
log="$(mktemp)"
"$ROOT/scripts/serve-web.sh" 0 "${QUIBBLO_WEB_PAGE:-$ROOT/build/web}" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
url=""
for _ in $(seq 100); do
  url="$(sed -n 's|^serve-web: \(http://[^ ]*\) .*|\1|p' "$log")"
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { cat "$log" >&2; exit 1; }
SCRIPT="${2:-measure.cjs}"
PRESET="${3:-desktop}"
figures="$(mktemp)"
trap 'kill "$server" 2>/dev/null || true; rm -f "$log" "$figures"' EXIT
for _ in $(seq "$RUNS"); do
  if [ "$SCRIPT" = measure.cjs ]; then
    for after in 0 4; do
      node "$ROOT/bench/web/measure.cjs" "$url" "$after" "$PRESET" | tee -a "$figures"
    done
  else
    node "$ROOT/bench/web/$SCRIPT" "$url"
  fi
done
if [ "$SCRIPT" = measure.cjs ]; then
  node -e '
    const runs = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").filter((l) => l.startsWith("{")).map(JSON.parse);
    const median = (v) => { v = v.filter((x) => x !== null).sort((a, b) => a - b); const n = v.length;
      return n === 0 ? null : +(n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2).toFixed(1); };
    console.log(JSON.stringify({
      preset: process.argv[2],
      runs: runs.length,
      dropToFirstSoundMedianMs: median(runs.map((r) => r.dropToFirstSoundMs)),
      // 4 s after the stage opened its clips are in; at once, the first may still be decoding.
      dropAt4sToFirstSoundMedianMs: median(runs.filter((r) => r.dropAfterSeconds === 4).map((r) => r.dropToFirstSoundMs)),
      dropAt0sToFirstSoundMedianMs: median(runs.filter((r) => r.dropAfterSeconds === 0).map((r) => r.dropToFirstSoundMs)),
      dropToFirstSoundMs: runs.map((r) => r.dropToFirstSoundMs),
      releaseHandlerLateMedianMs: median(runs.map((r) => r.releaseHandlerLateMs)),
      underrunsAfterFirstSecondMost: Math.max(...runs.map((r) => r.underrunsAfterFirstSecond)),
      underrunsInTheMixMost: Math.max(...runs.map((r) => r.underrunsInTheMix || 0)),
      queuedFramesMost: Math.max(...runs.map((r) => r.queuedFrames || 0)),
      performersLeast: Math.min(...runs.map((r) => r.performers)),
    }));' "$figures" "$PRESET"
fi
