#!/usr/bin/env bash
# Serves the browser build (build/web/, made by scripts/build-web.sh) on http://127.0.0.1:PORT/ for
# development, with the headers the page needs: it uses shared memory (the sound ring, the decoder
# threads), which browsers give only to a cross-origin isolated page.
#   scripts/serve-web.sh [PORT] [FOLDER]     (default 8080 and build/web)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PORT="${1:-8080}"
FOLDER="${2:-$ROOT/build/web}"
[ -f "$FOLDER/index.html" ] || { echo "serve-web: no $FOLDER/index.html; run scripts/build-web.sh" >&2; exit 1; }
exec python3 - "$PORT" "$FOLDER" <<'PY'
import functools, http.server, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

port, folder = int(sys.argv[1]), sys.argv[2]
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
print(f"serve-web: http://127.0.0.1:{server.server_address[1]}/ serves {folder}", flush=True)
server.serve_forever()
PY
