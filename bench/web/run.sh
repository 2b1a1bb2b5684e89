#!/usr/bin/env bash
# The page's figures, from the local server: what the first screen downloads, the time to its first whole
# frame, the WebAssembly memory, each stage's download (size and time) and the next visit, served by the
# service worker. Needs a web build (scripts/build-web.sh).
#   bench/web/run.sh [THROUGHPUT_BYTES_PER_SECOND]   (a throughput slows the network, past the worker)
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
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
node "$HERE/page_figures.cjs" "$url" "${1:-}"
