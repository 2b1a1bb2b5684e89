#!/usr/bin/env bash
# Serves build/web on a free local port and measures the page RUNS times (default 3): one line of figures
# a run (see measure.cjs), with the first drop at once and 4 s after the stage opened. Needs the page
# (scripts/build-web.sh) and its puppeteer-core.
#   bench/web/measure.sh [RUNS] [SCRIPT]   SCRIPT: measure.cjs, or page_figures.cjs (the stages' downloads)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
RUNS="${1:-3}"
CACHE="${QUIBBLO_WEB_CACHE:-$HOME/.cache/quibblo-web}"
export NODE_PATH="$CACHE/node/node_modules"
log="$(mktemp)"
"$ROOT/scripts/serve-web.sh" 0 "$ROOT/build/web" >"$log" 2>&1 &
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
for _ in $(seq "$RUNS"); do
  if [ "$SCRIPT" = measure.cjs ]; then
    node "$ROOT/bench/web/measure.cjs" "$url" 0
    node "$ROOT/bench/web/measure.cjs" "$url" 4
  else
    node "$ROOT/bench/web/$SCRIPT" "$url"
  fi
done
