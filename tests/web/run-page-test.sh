#!/usr/bin/env bash
# Serves a web build on a free local port and runs the browser test against it.
#   run-page-test.sh PAGE_FOLDER OUTPUT_FOLDER DESKTOP_PROGRAM (the same mix is made by it)
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
PAGE="$1"
OUT="$2"
PROGRAM="$3"
CACHE="${QUIBBLO_WEB_CACHE:-$HOME/.cache/quibblo-web}"
export NODE_PATH="$CACHE/node/node_modules"
[ -d "$NODE_PATH/puppeteer-core" ] || { echo "no puppeteer-core in $NODE_PATH: run scripts/build-web.sh" >&2; exit 1; }
mkdir -p "$OUT"

rm -f "$OUT/server.log"  # the background job makes it anew, maybe after the first look below
"$ROOT/scripts/serve-web.sh" 0 "$PAGE" >"$OUT/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
url=""
for _ in $(seq 100); do
  url="$(sed -n 's|^serve-web: \(http://[^ ]*\) .*|\1|p' "$OUT/server.log" 2>/dev/null)"
  [ -n "$url" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$OUT/server.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "the page server did not start" >&2; exit 1; }
node "$HERE/page_test.cjs" "$url" "$OUT" "$PROGRAM"
