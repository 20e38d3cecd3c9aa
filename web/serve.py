#!/usr/bin/env python3
"""Serves the web page's folder: each file with its type (the module as application/wasm, so that
the browser compiles it while it downloads), the Brotli or gzip copy the build wrote beside a file
when the browser accepts that (Brotli first: it is the smaller), and no-cache, so the browser asks
again each time and the service worker finds a new build.

    web/serve.py DIR HOST PORT
"""
import email.utils
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".js": "text/javascript", ".data": "application/octet-stream"}


# The build's copies, by the Accept-Encoding name, in the order they are preferred.
ENCODINGS = {"br": ".br", "gzip": ".gz"}


def accepts(header, encoding):
    """Whether an Accept-Encoding header takes the encoding (named, or *, with a weight above 0)."""
    for item in (header or "").split(","):
        name, _, params = item.strip().partition(";")
        if name.strip().lower() not in (encoding, "*"):
            continue
        weight = params.strip().lower()
        if weight.startswith("q="):
            try:
                if float(weight[2:]) <= 0:
                    continue
            except ValueError:
                continue
        return True
    return False


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        header = self.headers.get("Accept-Encoding")
        encoding = next((name for name, suffix in ENCODINGS.items()
                         if os.path.isfile(path + suffix) and accepts(header, name)), None)
        if not os.path.isfile(path) or encoding is None:
            return super().send_head()
        modified = int(os.stat(path).st_mtime)
        if self.unchanged_since(modified):
            self.send_response(304)
            self.end_headers()
            return None
        f = open(path + ENCODINGS[encoding], "rb")
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(size))
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.end_headers()
        return f

    def unchanged_since(self, modified):
        """Whether the browser's copy (If-Modified-Since) is as new as the file."""
        since = self.headers.get("If-Modified-Since")
        if not since or self.headers.get("If-None-Match"):
            return False
        try:
            return email.utils.parsedate_to_datetime(since).timestamp() >= modified
        except (TypeError, ValueError, OverflowError):
            return False

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: serve.py DIR HOST PORT")
    folder, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server = http.server.ThreadingHTTPServer(
        (host, port), functools.partial(PageHandler, directory=folder))
    print(f"web: serving {folder} on http://{host}:{port}/ (Brotli or gzip where the browser "
          "takes it)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
