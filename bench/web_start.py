#!/usr/bin/env python3
"""How fast the web page starts: the time from opening the page to the end of its first frame
(the menu's, or the city's first controllable frame with skip-intro), on a first visit (a new
browser profile) and on repeat visits (the same profile, a new browser), on this machine's
network and on a slow one (every answer 150 ms late, 1.5 MB/s), played once by the test server
(the rate shared by all connections) and once by Chromium's own network emulation, set through
its DevTools protocol before the page is opened. After each visit the browser stays open a while
(--linger), as a player would, so that the service worker can cache the build and the browser
its compiled code.

    bench/web_start.py [--runs N] [--repeats N] [--linger S] [--plain | --no-brotli]
                       [--network NAME ...]                             (needs build/web)
"""
import argparse
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "web"))
from page_server import PageServer, link_site  # noqa: E402
from serve import ENCODINGS  # noqa: E402
WEB = ROOT / "build" / "web"

# name: (bytes a second, seconds before each answer, played by Chromium's own network emulation
# through its DevTools protocol rather than by the test server)
NETWORKS = {"local": (0, 0.0, False), "1.5 MB/s, 150 ms": (1_500_000, 0.150, False),
            "1.5 MB/s, 150 ms (CDP)": (1_500_000, 0.150, True)}


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe: JSON messages, each ended by a
    NUL, the browser reading its fd 3 and writing its fd 4."""

    def __init__(self):
        self.browser_reads, self.we_write = os.pipe()
        self.we_read, self.browser_writes = os.pipe()
        self.pending = b""
        self.next_id = 0

    def child_fds(self):
        """In the browser's process, before it starts: its ends of the pipes as fds 3 and 4."""
        os.dup2(self.browser_reads, 3)
        os.dup2(self.browser_writes, 4)

    def started(self):
        os.close(self.browser_reads)
        os.close(self.browser_writes)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.we_write, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.pending:
                chunk = os.read(self.we_read, 65536)
                if not chunk:
                    raise RuntimeError("the browser closed its DevTools pipe")
                self.pending += chunk
            text, self.pending = self.pending.split(b"\0", 1)
            answer = json.loads(text)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})

    def close(self):
        os.close(self.we_write)
        os.close(self.we_read)


def throttled_open(tools, url, rate, latency):
    """Sets the page's network to the rate and latency, then opens the address."""
    page = next(t for t in tools.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
    session = tools.call("Target.attachToTarget", {"targetId": page["targetId"],
                                                   "flatten": True})["sessionId"]
    tools.call("Network.enable", session=session)
    tools.call("Network.emulateNetworkConditions",
               {"offline": False, "latency": latency * 1000, "downloadThroughput": rate,
                "uploadThroughput": rate}, session=session)
    tools.call("Page.navigate", {"url": url}, session=session)
SCENES = {"menu": "frames=20", "city": "scene=city&skip-intro&frames=20"}


def folder_bytes(path):
    return sum(f.stat().st_size for f in path.rglob("*") if f.is_file()) if path.exists() else 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def visit(site, profile, port, query, network, linger, window="640,360"):
    """One visit; the page's report and the bytes the server sent."""
    rate, latency, by_browser = NETWORKS[network]
    server = PageServer(site, rate=0 if by_browser else rate,
                        latency=0.0 if by_browser else latency, port=port)
    url = server.url(f"index.html?{query}&report=report")
    tools = DevTools() if by_browser else None
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader",
         "--enable-unsafe-swiftshader", f"--window-size={window}", "--force-device-scale-factor=1",
         "--remote-debugging-pipe" if tools else "--remote-debugging-port=0",
         f"--user-data-dir={profile}", "about:blank" if tools else url],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
        close_fds=not tools, preexec_fn=tools.child_fds if tools else None)
    try:
        if tools:
            tools.started()
            throttled_open(tools, url, rate, latency)
        if not server.received.wait(timeout=300):
            raise RuntimeError("the page sent no report")
        time.sleep(linger)
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.close()
        if tools:
            tools.close()
    report = server.report
    if report.get("code") != 0:
        raise RuntimeError("the page's run failed: " + report.get("error", ""))
    sent = sum((site / (path.split("?")[0].lstrip("/") + ENCODINGS.get(encoding, ""))).stat().st_size
               for path, encoding in server.requests
               if (site / path.split("?")[0].lstrip("/")).is_file())
    return report, sent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=1, help="profiles per case (medians)")
    parser.add_argument("--repeats", type=int, default=2, help="repeat visits per profile")
    parser.add_argument("--linger", type=float, default=10, help="seconds open after each visit")
    parser.add_argument("--plain", action="store_true",
                        help="the page as it was before: no worker, no compressed copies")
    parser.add_argument("--no-brotli", action="store_true", help="gzip copies only")
    parser.add_argument("--network", action="append", choices=NETWORKS,
                        help="only this network (again for more); all by default")
    args = parser.parse_args()
    if not (WEB / "sw.js").exists() or not shutil.which("chromium"):
        sys.exit("web start bench: needs build/web (scripts/web) and chromium")
    rows = []
    with tempfile.TemporaryDirectory() as name:
        tmp = Path(name)
        site = link_site(tmp, WEB)
        if args.plain:
            for f in [site / "sw.js", *site.glob("*.gz"), *site.glob("*.br")]:
                f.unlink()
        if args.no_brotli:
            for f in site.glob("*.br"):
                f.unlink()
        for network in args.network or NETWORKS:
            for scene, query in SCENES.items():
                figures = {}
                for run in range(args.runs):
                    profile = tmp / f"profile-{len(rows)}-{run}"
                    port = free_port()
                    for n in range(1 + args.repeats):
                        kind = "first" if n == 0 else f"repeat {n}"
                        report, sent = visit(site, profile, port, query, network, args.linger)
                        code = folder_bytes(profile / "Default" / "Code Cache" / "wasm")
                        figures.setdefault(kind, []).append(
                            (report["firstFrameMs"], sent, code))
                for kind, values in figures.items():
                    ms = statistics.median(v[0] for v in values)
                    sent = statistics.median(v[1] for v in values)
                    code = statistics.median(v[2] for v in values)
                    rows.append((network, scene, kind, ms, sent, code))
                    print(f"{network:18} {scene:5} {kind:9} first frame {ms:7.0f} ms, "
                          f"{sent / 1e6:5.2f} MB from the server, compiled code kept "
                          f"{code / 1e6:5.2f} MB", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
