"""Serves the web page's folder on localhost and takes the report the page posts at its end."""

import functools
import http.server
import json
import threading


class PageServer:
    """One server for one run of the page. isolated: cross-origin isolated (the browser's clock
    then has microseconds)."""

    def __init__(self, site, isolated=False):
        self.report = None
        self.received = threading.Event()
        owner = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def end_headers(self):
                if isolated:
                    self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                    self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
                super().end_headers()

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                owner.report = json.loads(body)
                owner.received.set()
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=str(site)))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{path}"

    def close(self):
        self.server.shutdown()
