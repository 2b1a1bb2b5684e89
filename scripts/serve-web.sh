#!/usr/bin/env bash
# Serves the browser build (build/web/, made by scripts/build-web.sh) on http://127.0.0.1:PORT/ for
# development, with the headers the page needs: it uses shared memory (the sound ring, the decoder
# threads), which browsers give only to a cross-origin isolated page. A file with a Brotli (.br) or gzip
# (.gz) copy beside it is sent as that copy to a browser that takes it, with Content-Encoding. Every file
# may be asked for again with If-None-Match or If-Modified-Since (the service worker's install, after the
# page's own downloads, does so), and is answered 304 Not Modified when unchanged.
#   scripts/serve-web.sh [PORT] [FOLDER]     (default 8080 and build/web)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PORT="${1:-8080}"
FOLDER="${2:-$ROOT/build/web}"
[ -f "$FOLDER/index.html" ] || { echo "serve-web: no $FOLDER/index.html; run scripts/build-web.sh" >&2; exit 1; }
exec python3 - "$PORT" "$FOLDER" <<'PY'
import email.utils, functools, http.server, os, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        encoding, suffix = next(((e, s) for e, s in (("br", ".br"), ("gzip", ".gz"))
                                 if e in accepted and os.path.isfile(path + s)), (None, ""))
        sent = path + suffix
        stat = os.stat(sent)
        # The file as sent: a copy of another encoding is another entity, with a tag of its own.
        tag = f'"{stat.st_size:x}-{stat.st_mtime_ns:x}{"-" + encoding if encoding else ""}"'
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        asked_tags = [t.strip() for t in self.headers.get("If-None-Match", "").split(",") if t.strip()]
        since = self.headers.get("If-Modified-Since")
        unchanged = tag in asked_tags or "*" in asked_tags
        if not asked_tags and since:
            try:
                unchanged = int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                unchanged = False
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if unchanged:
            self.end_headers()
            return None
        body = open(sent, "rb")
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        return body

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
