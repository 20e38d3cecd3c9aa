#!/usr/bin/env python3
"""Plays the city in the web build (build/web) in headless Chromium with a scripted input.

Checks that the run ended cleanly, that the page drew a picture (not one flat colour), and that
the player ends where the native build's headless run of the same input puts it (within 1 mm).
Skipped, and passing, when there is no web build or no Chromium.

    tests/web/page_test.py NATIVE_FREERUN
"""
import base64
import functools
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WEB = ROOT / "build" / "web"
INPUT = ROOT / "tests" / "web" / "run_city.json"
FRAMES = 180
WATCH = "Player:transform.position"
TOLERANCE = 0.001  # metres


def png_pixels(data):
    """Width, height, channels and the raw rows of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unexpected PNG format")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def distinct_colours(png):
    width, height, channels, rows = png_pixels(png)
    colours = set()
    for row in rows[::8]:
        for x in range(0, width * channels, channels * 8):
            colours.add(row[x:x + 3])
    return width, height, len(colours)


def last_position(trace_text):
    lines = [json.loads(line) for line in trace_text.splitlines() if line.strip()]
    if not lines:
        raise AssertionError("the trace is empty")
    return lines[-1]["frame"], lines[-1]["values"][WATCH]


class PageServer(http.server.SimpleHTTPRequestHandler):
    """Serves the page's folder and takes the report the page posts when its run ends."""

    report = None
    received = threading.Event()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        PageServer.report = json.loads(body)
        PageServer.received.set()
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def play_in_browser(site, tmp):
    handler = functools.partial(PageServer, directory=str(site))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    query = (f"scene=city&skip-intro&frames={FRAMES}&input=run_city.json&report=report"
             f"&trace=/run/trace.jsonl&watch={WATCH}&screenshot=/run/shot.png")
    url = f"http://127.0.0.1:{server.server_address[1]}/?{query}"
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader",
         "--enable-unsafe-swiftshader", "--window-size=640,360", "--remote-debugging-port=0",
         "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={tmp / 'profile'}",
         "--enable-logging=stderr", "--v=0", url],
        stdout=subprocess.DEVNULL, stderr=open(tmp / "chromium.log", "w"),
        start_new_session=True)
    try:
        # The page plays as fast as the software renderer draws; the wait is only a safety net.
        if not PageServer.received.wait(timeout=400):
            raise AssertionError("the page sent no report:\n" +
                                 (tmp / "chromium.log").read_text()[-3000:])
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.shutdown()
    return PageServer.report


def main():
    if not (WEB / "freerun.js").exists() or not shutil.which("chromium"):
        print("web page test: skipped (no web build in build/web; scripts/web makes one)")
        return 0
    native = sys.argv[1]
    with tempfile.TemporaryDirectory() as name:
        tmp = Path(name)
        site = tmp / "site"
        site.mkdir()
        for f in WEB.iterdir():
            (site / f.name).symlink_to(f)
        shutil.copy(INPUT, site / INPUT.name)
        report = play_in_browser(site, tmp)
        if report["code"] != 0:
            console = [line for line in (tmp / "chromium.log").read_text().splitlines()
                       if ":CONSOLE:" in line]
            raise AssertionError(f"the run in the page ended with code {report['code']}:\n" +
                                 "\n".join(console[-20:]))
        web_frame, web_pos = last_position(report["trace"])
        print(f"web page test: {report['frames']} frame callbacks, {report['frameMs']:.1f} ms "
              f"apart, {report['busyMs']:.1f} ms of them in the game")

        prefix = "data:image/png;base64,"
        if not report["shot"].startswith(prefix):
            raise AssertionError("the page wrote no screenshot")
        picture = base64.b64decode(report["shot"][len(prefix):])
        (tmp / "shot.png").write_bytes(picture)
        if os.environ.get("WEB_PAGE_SHOT"):
            shutil.copy(tmp / "shot.png", os.environ["WEB_PAGE_SHOT"])
        width, height, colours = distinct_colours(picture)
        print(f"web page test: {width}x{height} picture with {colours} sampled colours")
        if colours < 16:
            raise AssertionError(f"the picture is blank ({colours} colours)")

        subprocess.run([native, "--headless", "--scene", "city", "--skip-intro", "--frames",
                        str(FRAMES), "--data-dir", "-", "--input", str(INPUT), "--trace",
                        str(tmp / "native.jsonl"), "--watch", WATCH], check=True)
        native_frame, native_pos = last_position((tmp / "native.jsonl").read_text())
        gap = max(abs(a - b) for a, b in zip(web_pos, native_pos))
        print(f"web page test: frame {web_frame} player at {web_pos}, native frame "
              f"{native_frame} at {native_pos}, largest difference {gap * 1000:.3f} mm")
        if web_frame != native_frame or gap > TOLERANCE:
            raise AssertionError("the page's player is not where the native run puts it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
