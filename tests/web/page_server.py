"""Serves the web page's folder on localhost as `scripts/web serve` does (web/serve.py: types,
gzip copies) and takes the report the page posts at its end."""

import functools
import http.server
import json
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "web"))
from serve import PageHandler  # noqa: E402


def link_site(tmp, web):
    """A folder tmp/site that holds the web build's files as links, for a run to add its own."""
    site = Path(tmp) / "site"
    site.mkdir()
    for f in Path(web).iterdir():
        (site / f.name).symlink_to(f)
    return site


class PageServer:
    """One server for one run of the page. isolated: cross-origin isolated (the browser's clock
    then has microseconds). rate and latency (bytes a second, seconds before each answer) play a
    slow network, shared by every connection. While `offline` is set the page's files are not served: the connection closes
    unanswered, as on a dead network (the reports still arrive). port: 0 for any free one; a
    returning visit needs the same (the same origin, with its worker and caches)."""

    def __init__(self, site, isolated=False, rate=0, latency=0.0, port=0):
        self.report = None
        self.received = threading.Event()
        self.offline = False
        self.requests = []  # (path, Content-Encoding sent) of every file sent whole (200)
        self.refused = []  # paths asked for while offline
        owner = self
        line = threading.Lock()
        line_free = [0.0]  # when the slow network's line has sent what it was given

        class Handler(PageHandler):
            def send_head(self):
                if owner.offline:
                    owner.refused.append(self.path)
                    self.close_connection = True
                    return None
                if latency:
                    time.sleep(latency)
                return super().send_head()

            def send_response(self, code, message=None):
                self.status = code
                super().send_response(code, message)

            def send_header(self, keyword, value):
                if keyword == "Content-Encoding":
                    self.encoding = value
                super().send_header(keyword, value)

            def do_GET(self):
                self.encoding = ""
                self.status = 0
                super().do_GET()
                if not owner.offline and self.status == 200:
                    owner.requests.append((self.path, self.encoding))

            def copyfile(self, source, outputfile):
                if not rate:
                    return super().copyfile(source, outputfile)
                chunk = max(rate // 50, 1024)
                while data := source.read(chunk):
                    with line:
                        done = max(time.monotonic(), line_free[0]) + len(data) / rate
                        line_free[0] = done
                    time.sleep(max(done - time.monotonic(), 0))
                    outputfile.write(data)

            def end_headers(self):
                if isolated:
                    self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                    self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
                super().end_headers()

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                message = json.loads(body)
                # The harness's request to go offline (or back online), or the run's report.
                network = message.get("network") if isinstance(message, dict) else None
                if network in ("offline", "online"):
                    owner.offline = network == "offline"
                self.send_response(204)
                self.end_headers()
                if network is None:
                    owner.report = message
                    owner.received.set()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", port), functools.partial(Handler, directory=str(site)))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()
