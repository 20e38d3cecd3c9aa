#!/usr/bin/env python3
"""Plays the web build (build/web) in headless Chromium, through the page a player opens.

tests/web/harness.html holds the game's page in a frame and drives it as a player would; this
script serves both, starts Chromium and checks what the harness reports:
  - bad addresses (unknown option, bad value, unknown scene, a path outside the page's folder)
    show their error on the page at once;
  - a scripted route (runs, turns, jumps, steps onto a box and slides over a table) ends, frame by
    frame, where the native build's headless run of the same input puts the player (within 1 mm),
    and the page drew a picture that is not one flat colour;
  - the whole city tour (assets/tours/city.json), played by the page without a window and back to
    back with the native headless run's own options, follows the native run within 1 mm on
    every frame;
  - ?demo plays the attract mode: the DEMO mark shows and the player follows the native demo's
    path; the phone's vibration (a stand-in navigator.vibrate) pulses 80 ms in the frame of each
    hard landing;
  - a gamepad through the Gamepad API (a stand-in pad): its left stick walks the player, A jumps;
  - touches on the canvas work the phone's on-screen stick and walk the player; the sound is
    asked to start on that first touch, and a phone's tap asks for fullscreen (once);
  - a phone's start: the menu upright, a tap on Start, the city, then the phone turned; the canvas
    follows the window at the device pixel ratio and the city is drawn at half of each of its
    sides (a first run on a phone), in the window's own shape both ways, never stretched;
  - a graphics setting and the VIBRATION switch tapped in the menu are still set after a reload
    (IndexedDB); a desktop's taps ask for no fullscreen;
  - the page is installable: its manifest parses with a phone's fields and icons of the sizes
    they claim, its service worker is active and caches the whole build under the build's
    version; the server sends the big files as Brotli (which Chromium takes);
  - with the network gone a reload plays the city from the worker's cache, the module coming
    from it as application/wasm (so the browser streams its compiling and may keep the code);
  - the screen's wake lock is asked for while game time runs, let go when the page is hidden and
    asked for again when it is shown, and the sound is asked to play on;
  - the browser reported no WebGL error, and no start compiled the module from a copy after a
    failed streaming compile.
Skipped, and passing, when there is no web build or no Chromium.

    tests/web/page_test.py NATIVE_FREERUN
"""
import base64
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib
from urllib.parse import quote
from pathlib import Path

from page_server import PageServer, link_site

ROOT = Path(__file__).resolve().parents[2]
WEB = ROOT / "build" / "web"
HERE = ROOT / "tests" / "web"
INPUT = HERE / "route_city.json"
TOUR = ROOT / "assets" / "tours" / "city.json"
FRAMES = 400
PLAYER = "Player:transform.position"
TOLERANCE = 0.001  # metres
PIXEL_RATIO = 1.5
# Each step fails fast with the page's own message; this is only the safety net for a hang.
TIMEOUT = 300
# The size the city's camera is drawn at; the menu's camera, so that the run's first scene has
# something to trace.
CAMERA = "CameraRig/IntroHolder/Pivot/Main Camera:view.size"
MENU_CAMERA = "Main Camera:view.size"
MOVE = "Player:animator.1.current"
SHADOWS = "Settings:GameSettings.shadowC"
VIBRATION = "MenuCanvas/Menu/QualityButtons/Vibration/Value:Text.text"
# ?demo's first frames: through the tour's first hard landing. The menu's camera is watched so
# that the first scene has something to trace.
DEMO_FRAMES = 660
DEMO_MARK = "HUD/DemoLabel:transform.active"
MOVE_NEXT = "Player:animator.1.next"
DEMO_WATCH = [MENU_CAMERA, PLAYER, MOVE, MOVE_NEXT, DEMO_MARK]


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


def trace_lines(text):
    lines = [json.loads(line) for line in text.splitlines() if line.strip()]
    if not lines:
        raise AssertionError("the trace is empty")
    return lines


def png_of(data_url, name, tmp):
    prefix = "data:image/png;base64,"
    if not data_url.startswith(prefix):
        raise AssertionError(f"the page wrote no {name} screenshot")
    picture = base64.b64decode(data_url[len(prefix):])
    if os.environ.get("WEB_PAGE_SHOTS"):
        Path(os.environ["WEB_PAGE_SHOTS"], f"web_{name}.png").write_bytes(picture)
    width, height, colours = distinct_colours(picture)
    print(f"web page test: {name}: {width}x{height} picture with {colours} sampled colours")
    if colours < 16:
        raise AssertionError(f"the {name} picture is blank ({colours} colours)")
    return width, height


def play_in_browser(site, tmp, query):
    server = PageServer(site)
    url = server.url(f"harness.html?{query}")
    log = tmp / "chromium.log"
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader",
         "--enable-unsafe-swiftshader", "--window-size=800,600",
         f"--force-device-scale-factor={PIXEL_RATIO}", "--remote-debugging-port=0",
         f"--user-data-dir={tmp / 'profile'}", "--enable-logging=stderr", "--v=0", url],
        stdout=subprocess.DEVNULL, stderr=open(log, "w"), start_new_session=True)
    try:
        waited = 0
        while not server.received.wait(timeout=1):
            waited += 1
            if browser.poll() is not None:
                raise AssertionError("the browser ended early:\n" + log.read_text()[-3000:])
            if waited >= TIMEOUT:
                raise AssertionError("the harness sent no report:\n" + log.read_text()[-3000:])
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.close()
    report = server.report
    if "failed" in report:
        raise AssertionError(f"web page test: step {report['failed']}: {report['message']}")
    report["served"] = {"requests": server.requests, "refused": server.refused}
    return report, log.read_text()


def check_bad_queries(seen):
    expected = {"frobnicate": "--frobnicate", "frames=many": "--frames", "nowhere": "nowhere",
                "input=../": "next to the page", "Frames=3": "not an option name"}
    for case in seen:
        words = next(v for k, v in expected.items() if k in case["query"])
        if not case["visible"] or words not in case["shown"]:
            raise AssertionError(f"?{case['query']}: the page shows {case['shown']!r} "
                                 f"(visible: {case['visible']}), not an error about {words}")
    print(f"web page test: {len(seen)} bad addresses, each shown on the page")


def check_route(route, native, tmp):
    web = trace_lines(route["trace"])
    subprocess.run([native, "--headless", "--scene", "city", "--skip-intro", "--frames",
                    str(FRAMES), "--data-dir", "-", "--input", str(INPUT), "--trace",
                    str(tmp / "native.jsonl"), "--watch", PLAYER, "Player:animator.1.current"],
                   check=True)
    ref = trace_lines((tmp / "native.jsonl").read_text())
    moves = {line["values"]["Player:animator.1.current"].split("_")[0] for line in ref}
    if not {"StepUp", "Slide", "Run"} <= moves:
        raise AssertionError(f"the route no longer steps up, slides and runs: {sorted(moves)}")
    if len(web) != len(ref):
        raise AssertionError(f"the page traced {len(web)} frames, the native run {len(ref)}")
    gap, where = 0.0, 0
    for a, b in zip(web, ref):
        d = max(abs(x - y) for x, y in zip(a["values"][PLAYER], b["values"][PLAYER]))
        if d > gap:
            gap, where = d, a["frame"]
    where = f" (frame {where})" if gap > 0 else ", on every frame"
    print(f"web page test: route of {len(web)} frames ends at {web[-1]['values'][PLAYER]}; "
          f"largest difference from the native run {gap * 1000:.3f} mm{where}")
    if gap > TOLERANCE:
        raise AssertionError("the page's player leaves the native run's path")
    png_of(route["shot"], "route", tmp)
    t = route["timing"]
    if t["frames"] > 1:
        print(f"web page test: route frames {(t['last'] - t['first']) / (t['frames'] - 1):.1f} ms "
              f"apart, {t['busy'] / t['frames']:.1f} ms of them in the game's callback")


def path_gap(web, ref, key):
    """The largest distance on any axis between two traces' positions, and its frame."""
    gap, where = 0.0, 0
    for a, b in zip(web, ref):
        if a["values"][key] is None and b["values"][key] is None:
            continue
        d = max(abs(x - y) for x, y in zip(a["values"][key], b["values"][key]))
        if d > gap:
            gap, where = d, a["frame"]
    return gap, where


def check_tour(tour, native, tmp):
    web = trace_lines(tour["trace"])
    subprocess.run([native, "--headless", "--scene", "city", "--data-dir", "-", "--input",
                    str(TOUR), "--trace", str(tmp / "tour.jsonl"), "--watch", PLAYER], check=True,
                   stdout=subprocess.DEVNULL)
    ref = trace_lines((tmp / "tour.jsonl").read_text())
    if len(web) != len(ref):
        raise AssertionError(f"the page played {len(web)} frames of the tour, the native run "
                             f"{len(ref)}")
    gap, where = path_gap(web, ref, PLAYER)
    same = sum(a["values"] == b["values"] for a, b in zip(web, ref))
    print(f"web page test: the city tour, {len(web)} frames: largest difference from the native "
          f"run {gap * 1000:.4f} mm (frame {where}); {same} frames the same to the last bit")
    if gap > TOLERANCE:
        raise AssertionError("the page's tour leaves the native run's path")


def entered(lines, prefix):
    """The frames on which the player's move (or the one it fades to) becomes one starting with
    prefix: the frames its state hooks run."""
    frames, before = [], False
    for line in lines:
        now = any((line["values"][key] or "").startswith(prefix) for key in (MOVE, MOVE_NEXT))
        if now and not before:
            frames.append(line["frame"])
        before = now
    return frames


def check_demo(demo, native, tmp):
    web = trace_lines(demo["trace"])
    subprocess.run([native, "--headless", "--demo", "--frames", str(DEMO_FRAMES), "--data-dir",
                    "-", "--trace", str(tmp / "demo.jsonl"), "--watch", *DEMO_WATCH], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ref = trace_lines((tmp / "demo.jsonl").read_text())
    if len(web) != len(ref):
        raise AssertionError(f"?demo traced {len(web)} frames, the native demo {len(ref)}")
    marked = [line["frame"] for line in web if line["values"][DEMO_MARK]]
    gap, where = path_gap(web, ref, PLAYER)
    print(f"web page test: ?demo: the DEMO mark from frame {marked[0] if marked else None}, "
          f"the player {gap * 1000:.4f} mm at most from the native demo (frame {where})")
    frames = [line["frame"] for line in web]
    if not marked or marked != frames[frames.index(marked[0]):]:
        raise AssertionError("?demo did not show the DEMO mark while it played")
    if gap > TOLERANCE:
        raise AssertionError("?demo did not play the tour")
    # A hard landing: one 80 ms pulse, in the frame the player lands. The page plays one frame
    # per frame callback from the first on (one more callback ends the run).
    landings = entered(ref, "HardLand")
    # The page counts the pulses by frame callback; the trace numbers the demo's own frames
    # (the scene starts its clock again): the n-th callback played the n-th traced frame.
    pulses = [[frames[callback - 1], ms] for callback, ms in demo["pulses"]]
    print(f"web page test: vibrations {pulses} (frame, ms); hard landings of the native demo at "
          f"{landings}; {len(web)} frames in {demo['callbacks']} frame callbacks")
    if not landings:
        raise AssertionError("the demo's first frames no longer hold a hard landing")
    if [[frame, 80] for frame in landings] != pulses:
        raise AssertionError("the phone did not vibrate once on each hard landing")
    png_of(demo["shot"], "demo", tmp)


def check_gamepad(pad):
    path = [line["values"][PLAYER] for line in trace_lines(pad["trace"])]
    before = path[11]
    walked = max(((p[0] - before[0]) ** 2 + (p[2] - before[2]) ** 2) ** 0.5 for p in path[:100])
    rose = max(p[1] for p in path[100:]) - path[99][1]
    print(f"web page test: the gamepad's stick walked the player {walked:.2f} m, its A button "
          f"lifted the player {rose:.2f} m")
    if walked < 1.0:
        raise AssertionError("the gamepad's left stick did not walk the player")
    if rose < 0.3:
        raise AssertionError("the gamepad's A button did not jump")


def check_touch(touch, tmp):
    path = [line["values"][PLAYER] for line in trace_lines(touch["trace"])]
    before = path[8]
    walked = max(((p[0] - before[0]) ** 2 + (p[2] - before[2]) ** 2) ** 0.5 for p in path)
    print(f"web page test: the touched stick walked the player {walked:.2f} m")
    if walked < 1.0:
        raise AssertionError("touches on the on-screen stick did not walk the player")
    print(f"web page test: audio contexts {touch['soundBefore']} before the first touch, "
          f"asked to resume {touch['resumesAfterTouch']} times by it")
    if not touch["soundBefore"]:
        raise AssertionError("the game's sound made no audio context the page knows")
    for state, resumes in zip(touch["soundBefore"], touch["resumesAfterTouch"]):
        if state != "running" and resumes == 0:
            raise AssertionError(f"a {state} audio context was not resumed on the first touch")
    png_of(touch["shot"], "touch", tmp)
    print(f"web page test: a phone's taps asked for fullscreen {touch['fullscreen']}")
    if touch["fullscreen"] != [{"navigationUI": "hide"}]:
        raise AssertionError("a phone's first tap did not ask for fullscreen (once)")


def check_rotate(rotate, tmp):
    lines = trace_lines(rotate["trace"])
    by_frame = {line["frame"]: line["values"][CAMERA] for line in lines}
    for name in ("upright", "turned"):
        size = rotate[name]
        drawn = by_frame.get(size["frame"])
        wanted = [round(c * rotate["dpr"]) for c in size["css"]]
        print(f"web page test: {name}: window {size['css']} at pixel ratio {rotate['dpr']}, "
              f"canvas {size['canvas']}, the city drawn at {drawn}")
        if any(abs(a - b) > 1 for a, b in zip(size["canvas"], wanted)):
            raise AssertionError(f"{name}: the canvas {size['canvas']} does not follow the window "
                                 f"{wanted}")
        if drawn is None:
            raise AssertionError(f"{name}: the tap on Start did not reach the city")
        half = [c // 2 for c in size["canvas"]]
        if any(abs(a - b) > 1 for a, b in zip(drawn, half)):
            raise AssertionError(f"{name}: the city is drawn at {drawn}, not at half of the "
                                 f"canvas {size['canvas']}: the picture is stretched")
    if rotate["turned"]["css"][0] <= rotate["turned"]["css"][1]:
        raise AssertionError(f"the window did not turn: {rotate['turned']['css']}")
    width, height = png_of(rotate["shot"], "rotate", tmp)
    canvas = rotate["turned"]["canvas"]
    if abs(width - canvas[0]) > 1 or abs(height - canvas[1]) > 1:
        raise AssertionError(f"the game drew {width}x{height}, not the canvas' size")


def check_settings(settings):
    first = trace_lines(settings["first"])
    second = trace_lines(settings["second"])
    for key, name in ((SHADOWS, "SHADOWS"), (VIBRATION, "VIBRATION")):
        before, tapped = first[0]["values"][key], first[-1]["values"][key]
        kept = second[0]["values"][key]
        print(f"web page test: {name} {before}, tapped to {tapped}, after a reload {kept}")
        if tapped == before:
            raise AssertionError(f"the tap on {name} did not change the setting")
        if kept != tapped:
            raise AssertionError(f"{name} did not survive the reload")
    if first[-1]["values"][VIBRATION] != "Disabled":
        raise AssertionError("the tap on VIBRATION did not turn vibration off")
    if settings["fullscreen"]:
        raise AssertionError(f"a desktop's taps asked for fullscreen: {settings['fullscreen']}")


# What the worker must hold: the whole build.
BUILD_FILES = {"index.html", "manifest.webmanifest", "freerun.js", "freerun.wasm", "freerun.data"}
ICON_SIZES = {"192x192", "512x512"}  # what a phone's installer asks for at least


def check_installable(found, served):
    manifest = found["manifest"]
    wanted = {"name": "freerun", "short_name": "freerun", "display": "fullscreen",
              "orientation": "any"}
    for key, value in wanted.items():
        if manifest.get(key) != value:
            raise AssertionError(f"the manifest's {key} is {manifest.get(key)!r}, not {value!r}")
    for key in ("start_url", "theme_color", "background_color"):
        if not manifest.get(key):
            raise AssertionError(f"the manifest has no {key}")
    if found["manifestType"] != "application/manifest+json":
        raise AssertionError(f"the manifest is served as {found['manifestType']}")
    for icon in found["icons"]:
        if icon["loaded"] != icon["sizes"] or icon["type"] != "image/png":
            raise AssertionError(f"an icon claims {icon['sizes']} {icon['type']}, "
                                 f"loads as {icon['loaded']}")
    missing = ICON_SIZES - {icon["sizes"] for icon in found["icons"]}
    if missing:
        raise AssertionError(f"no icon of {sorted(missing)}")
    worker, build = found["worker"], found["build"]
    print(f"web page test: manifest with {len(found['icons'])} icons; worker {worker['state']} "
          f"for {worker['scope']}; cache {build['cache']} holds {len(build['cached'])} files")
    if worker["state"] != "activated" or not worker["script"].endswith("/sw.js"):
        raise AssertionError(f"the service worker is not active: {worker}")
    if build["cache"] != "freerun-" + build["version"] or len(build["version"]) < 8:
        raise AssertionError(f"the cache {build['cache']} is not named after the build")
    cached = set(build["cached"])
    icons = {icon_path for icon_path in cached if icon_path.startswith("icons/")}
    if not BUILD_FILES <= cached or len(icons) < len(found["icons"]):
        raise AssertionError(f"the cache lacks {sorted(BUILD_FILES - cached)} or icons {icons}")
    packed = {path.split("?")[0].lstrip("/"): encoding for path, encoding in served["requests"]
              if encoding}
    print(f"web page test: served compressed: {dict(sorted(packed.items()))}")
    if any(packed.get(name) != "br" for name in ("freerun.js", "freerun.wasm", "freerun.data")):
        raise AssertionError("the server did not send the game's files as Brotli")


def check_offline(offline, served, tmp):
    lines = trace_lines(offline["trace"])
    module = offline["module"]
    # The browser looks for a new worker whenever the page registers it: that one may fail.
    asked = [path for path in served["refused"] if path.split("?")[0] != "/sw.js"]
    print(f"web page test: offline: {len(lines)} frames played, module {module['type']} of "
          f"{module['bytes']} bytes; the dead network was asked for {served['refused']}")
    if len(lines) != 60:
        raise AssertionError(f"the offline reload played {len(lines)} frames, not 60")
    if asked:
        raise AssertionError(f"offline, the page asked the network for {asked}")
    if not offline["controlled"] or not all(r["fromWorker"] for r in offline["resources"]):
        raise AssertionError(f"the files did not come from the worker: {offline['resources']}")
    if not module["ok"] or module["type"] != "application/wasm" or \
            module["bytes"] != (WEB / "freerun.wasm").stat().st_size:
        raise AssertionError(f"the cached module is not the build's, as application/wasm: {module}")
    png_of(offline["shot"], "offline", tmp)


def check_phone(phone):
    print(f"web page test: wake lock while playing {phone['playing']}, hidden {phone['hidden']}, "
          f"shown again {phone['shown']}; sound {phone['states']} asked to resume "
          f"{phone['resumes']} times")
    if phone["playing"] != ["request screen"]:
        raise AssertionError("the screen's wake lock was not asked for once while playing")
    if phone["hidden"] != ["request screen", "release"]:
        raise AssertionError("the wake lock was not let go when the page was hidden")
    if phone["shown"] != ["request screen", "release", "request screen"]:
        raise AssertionError("the wake lock was not asked for again when the page came back")
    for state, resumes in zip(phone["states"], phone["resumes"]):
        if state != "running" and resumes == 0:
            raise AssertionError(f"a {state} audio context was not resumed when shown again")


def check_browser_log(log):
    errors = [line for line in log.splitlines() if "GL_INVALID" in line or "WebGL:" in line]
    if errors:
        raise AssertionError("WebGL errors:\n" + "\n".join(errors[:5]))
    # Every start compiled the module as it streamed (from the network or the worker's cache),
    # never from a copy after a failed streaming compile: what a browser keeps compiled code for.
    fallbacks = [line for line in log.splitlines() if "wasm streaming compile failed" in line]
    if fallbacks:
        raise AssertionError("the module was not compiled as it streamed:\n" + fallbacks[0])


def main():
    if not (WEB / "freerun.js").exists() or not shutil.which("chromium"):
        print("web page test: skipped (no web build in build/web; scripts/web makes one)")
        return 0
    native = sys.argv[1]
    with tempfile.TemporaryDirectory() as name:
        tmp = Path(name)
        site = link_site(tmp, WEB)
        shutil.copy(INPUT, site / INPUT.name)
        shutil.copy(HERE / "harness.html", site / "harness.html")
        # The tour is fetched from the page's folder, as a scripted input is.
        (site / "tour.json").symlink_to(TOUR)
        checks = {
            "badQueries": lambda r: check_bad_queries(r["badQueries"]),
            "route": lambda r: check_route(r["route"], native, tmp),
            "tour": lambda r: check_tour(r["tour"], native, tmp),
            "demo": lambda r: check_demo(r["demo"], native, tmp),
            "gamepad": lambda r: check_gamepad(r["gamepad"]),
            "touch": lambda r: check_touch(r["touch"], tmp),
            "rotate": lambda r: check_rotate(r["rotate"], tmp),
            "settings": lambda r: check_settings(r["settings"]),
            "installable": lambda r: check_installable(r["installable"], r["served"]),
            "offline": lambda r: check_offline(r["offline"], r["served"], tmp),
            "phone": lambda r: check_phone(r["phone"]),
        }
        # WEB_PAGE_STEPS=tour,demo plays only those steps (in the order above), while working on them.
        wanted = os.environ.get("WEB_PAGE_STEPS", "").split(",")
        steps = [name for name in checks if name in wanted] if any(wanted) else list(checks)
        query = (f"steps={','.join(steps)}&frames={FRAMES}&input={INPUT.name}&tour=tour.json"
                 f"&watch={quote(MENU_CAMERA + ',' + CAMERA)}&demo-frames={DEMO_FRAMES}"
                 f"&demo-watch={quote(','.join(DEMO_WATCH))}"
                 f"&settings-watch={quote(SHADOWS + ',' + VIBRATION)}")
        report, log = play_in_browser(site, tmp, query)
        for name in steps:
            checks[name](report)
        check_browser_log(log)
    return 0


if __name__ == "__main__":
    sys.exit(main())
