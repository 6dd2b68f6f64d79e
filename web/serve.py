#!/usr/bin/env python3
"""Serves a folder of the page as a static web host would: a file's precompressed copy beside it
(NAME.br, NAME.gz) when the browser accepts that encoding, with the type of NAME, and the
types a host gives the game's files (application/wasm among them). Counts the bytes it sends.

    python3 web/serve.py DIR PORT
"""

import email.utils
import functools
import http.server
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream",
         ".js": "text/javascript", ".html": "text/html; charset=utf-8", ".png": "image/png", ".txt": "text/plain"}
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]  # the one preferred first


class CountingWriter:
    def __init__(self, inner, server):
        self.inner, self.server = inner, server

    def write(self, data):
        with self.server.count_lock:
            self.server.bytes_sent += len(data)
        return self.inner.write(data)

    def __getattr__(self, name):  # flush, closed, close: the socket's own
        return getattr(self.inner, name)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def setup(self):
        super().setup()
        self.wfile = CountingWriter(self.wfile, self.server)

    def log_message(self, *args):
        if self.server.verbose:
            super().log_message(*args)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        accepted = {part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, suffix in ENCODINGS:
            if encoding in accepted and os.path.isfile(path + suffix):
                return self.send_compressed(path, encoding, path + suffix)
        return super().send_head()

    def send_compressed(self, path, encoding, packed):
        stat = os.stat(packed)
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(http.HTTPStatus.NOT_MODIFIED)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError, IndexError):
                pass
        f = open(packed, "rb")
        self.send_response(http.HTTPStatus.OK)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f


def serve(directory, port=0, verbose=False):
    """A server on 127.0.0.1 in a thread of its own; .bytes_sent counts what it sent."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
    server.bytes_sent, server.count_lock, server.verbose = 0, threading.Lock(), verbose
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    server = serve(sys.argv[1], int(sys.argv[2]), verbose=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()
