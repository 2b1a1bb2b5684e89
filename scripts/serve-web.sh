#!/usr/bin/env bash
# Serves the browser build (build/web/, made by scripts/build-web.sh) on http://127.0.0.1:PORT/ for
# development, with the headers the page needs: it uses shared memory (the sound ring, the decoder
# threads), which browsers give only to a cross-origin isolated page. A file with a Brotli (.br) or gzip
# (.gz) copy beside it is sent as that copy to a browser that takes it, with Content-Encoding.
#   scripts/serve-web.sh [PORT] [FOLDER]     (default 8080 and build/web)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PORT="${1:-8080}"
FOLDER="${2:-$ROOT/build/web}"
[ -f "$FOLDER/index.html" ] || { echo "serve-web: no $FOLDER/index.html; run scripts/build-web.sh" >&2; exit 1; }
exec python3 - "$PORT" "$FOLDER" <<'PY'
import functools, http.server, os, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in accepted and os.path.isfile(path) and os.path.isfile(path + suffix):
                body = open(path + suffix, "rb")
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return body
        return super().send_head()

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
