#!/usr/bin/env python3
"""Serves the site folder (build/site) on 127.0.0.1. Any static file server
will do; this one knows the types a browser insists on for .wasm and the
manifest, and sends a file's precompressed copy (.br, .gz beside it) to a
browser that takes that encoding, as a static host can be set up to do."""
import argparse
import functools
import http.server
import os
import sys

# Best first: what the browser accepts picks the first copy that is there.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".json": "application/json",
        ".svg": "image/svg+xml",
        ".webp": "image/webp",
    }

    def accepted(self):
        """The encodings the request's Accept-Encoding takes (q=0 refuses one)."""
        taken = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.partition(";")
            key, _, q = params.strip().partition("=")
            try:
                refused = key.strip() == "q" and float(q) == 0
            except ValueError:
                refused = True
            if name.strip() and not refused:
                taken.add(name.strip().lower())
        return taken

    def send_head(self):
        path = self.translate_path(self.path)
        self.encoding = None
        self.varies = False
        if os.path.isfile(path):
            taken = self.accepted()
            for name, suffix in ENCODINGS:
                if os.path.isfile(path + suffix):
                    self.varies = True
                    if self.encoding is None and name in taken:
                        self.encoding = (name, path + suffix)
        if self.encoding is None:
            return super().send_head()
        # The copy's bytes, with the type of the file it is a copy of.
        name, copy = self.encoding
        f = open(copy, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", name)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        if getattr(self, "varies", False):
            # Caches between keep one copy per encoding.
            self.send_header("Vary", "Accept-Encoding")
        # Always the newest build while developing; the service worker keeps the offline copy.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.quiet:
            return
        super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--port", default="8140", help="a port, or a range FIRST-LAST: the first free one")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    first, _, last = a.port.partition("-")
    server = None
    for port in range(int(first), int(last or first) + 1):
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            break
        except OSError:
            continue
    if server is None:
        sys.exit(f"serve: no free port in {a.port}")
    server.quiet = a.quiet
    print(f"serving {a.dir} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
