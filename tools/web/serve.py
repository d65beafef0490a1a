#!/usr/bin/env python3
"""Serves the game's page on loopback for a browser.

The page's threads need the page cross-origin isolated (SharedArrayBuffer): every answer says
Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp. Files
are sent gzip'd to a browser that takes it, as a web server would, and never cached, so a
rebuilt page is the one loaded. Every file is compressed once before serving starts, as a web
server keeps its files compressed ahead, so that no request waits for its file's compression
(the wasm file's took 0.3 s of the first load); a file changed since is compressed again.

Usage: tools/web/serve.py FOLDER [--port N]   (N = 0 picks a free port)
Prints "serving http://127.0.0.1:PORT/" once it listens, then serves until stopped.
"""
import argparse
import functools
import gzip
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    packed = {}  # path -> (mtime, size, gzip'd bytes)

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    @classmethod
    def pack(cls, path):
        """The file's gzip'd bytes, compressed again only when it changed."""
        stat = os.stat(path)
        kept = cls.packed.get(path)
        if not kept or kept[:2] != (stat.st_mtime_ns, stat.st_size):
            with open(path, "rb") as f:
                kept = (stat.st_mtime_ns, stat.st_size, gzip.compress(f.read(), 9))
            cls.packed[path] = kept
        return kept[2]

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(path):
            return super().send_head()
        body = self.pack(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return _Bytes(body)

    def log_message(self, format, *args):
        if os.environ.get("SERVE_QUIET") != "1":
            super().log_message(format, *args)


class _Bytes:
    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    for top, _, names in os.walk(args.folder):
        for name in names:
            Handler.pack(os.path.join(os.path.abspath(top), name))
    handler = functools.partial(Handler, directory=os.path.abspath(args.folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
