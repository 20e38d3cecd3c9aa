#!/usr/bin/env python3
"""How fast the web page starts: the time from opening the page to the end of its first frame
(the menu's, or the city's first controllable frame with skip-intro), on a first visit (a new
browser profile) and on repeat visits (the same profile, a new browser), on this machine's
network and on a slow one played by the test server (every answer 150 ms late, 1.5 MB/s shared
by all connections). After each visit the browser stays open a while (--linger), as a player
would, so that the service worker can cache the build and the browser its compiled code.

    bench/web_start.py [--runs N] [--repeats N] [--linger S] [--plain | --no-brotli]
                                                                        (needs build/web)
"""
import argparse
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

NETWORKS = {"local": (0, 0.0), "1.5 MB/s, 150 ms": (1_500_000, 0.150)}
SCENES = {"menu": "frames=20", "city": "scene=city&skip-intro&frames=20"}


def folder_bytes(path):
    return sum(f.stat().st_size for f in path.rglob("*") if f.is_file()) if path.exists() else 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def visit(site, profile, port, query, network, linger, window="640,360"):
    """One visit; the page's report and the bytes the server sent."""
    rate, latency = NETWORKS[network]
    server = PageServer(site, rate=rate, latency=latency, port=port)
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader",
         "--enable-unsafe-swiftshader", f"--window-size={window}", "--force-device-scale-factor=1",
         "--remote-debugging-port=0", f"--user-data-dir={profile}",
         server.url(f"index.html?{query}&report=report")],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        if not server.received.wait(timeout=300):
            raise RuntimeError("the page sent no report")
        time.sleep(linger)
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.close()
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
        for network in NETWORKS:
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
