#!/usr/bin/env python3
"""The engine's time per frame in the browser against the native build (scripts/web bench).

Plays the same scripted city route (tests/web/route_city.json) with --profile:
  - native: the release build, headless;
  - browser, headless: the web build in headless Chromium without a window, so the figure is the
    engine's own work (input, physics, behaviours, animation, the renderer's planning);
  each of the two both back to back (--pace 0: the native headless default) and at 60 frames a
  second (--pace 60), and the page also at its own pace (a frame per frame callback of the
  browser, 60 a second here). A frame that follows 16 ms of idling starts with cold caches and
  costs two to four times a back-to-back one, in either build: like is compared with like;
  - browser, optimised: the same headless page in a Chromium told to compile the whole module
    with its optimising compiler before the first frame (--no-liftoff
    --no-wasm-lazy-compilation). By default a browser compiles each function at its first call
    with its baseline compiler and optimises it later in the background, once it has run a
    while: the route's first seconds run partly in baseline code and pay for compiling the code
    each new move reaches. This figure is the engine's own cost in WebAssembly without that;
  - browser, drawn: the page with its window and software WebGL (SwiftShader): the time between
    the browser's frames, the time in the game's frame callback and the engine's own figure,
    whose draw step now also issues the WebGL calls.
The page is served cross-origin isolated, which gives its clock microseconds (browsers round it
to 0.1 ms otherwise). Prints the figures and the browser / native ratio; asserts nothing.

    bench/web_bench.py [--runs N] [--frames N]
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "web"))
from page_server import PageServer  # noqa: E402
WEB = ROOT / "build" / "web"
NATIVE = ROOT / "build" / "release" / "freerun"
ROUTE = ROOT / "tests" / "web" / "route_city.json"
PROFILE = re.compile(r"profile: (\d+) frames, ([\d.]+) us per frame \((.*)\)")


def parse_profile(lines):
    for line in lines:
        m = PROFILE.search(line)
        if m:
            steps = {k: float(v) for k, v in (p.split(" ") for p in m.group(3).split(", "))}
            return {"frames": int(m.group(1)), "us": float(m.group(2)), "steps": steps}
    raise RuntimeError("no profile line in:\n" + "\n".join(lines[-20:]))


def native_run(frames, pace):
    out = subprocess.run([str(NATIVE), "--headless", "--scene", "city", "--skip-intro",
                          "--frames", str(frames), "--data-dir", "-", "--input", str(ROUTE),
                          "--profile", "--pace", str(pace)], cwd=ROOT, check=True,
                         capture_output=True, text=True,
                         env=dict(os.environ, ALSOFT_DRIVERS="null"))
    return parse_profile(out.stdout.splitlines())


# Chromium's flags for the optimised figure: every function compiled by the optimising tier
# when the module loads.
OPTIMISED = ["--js-flags=--no-liftoff --no-wasm-lazy-compilation"]


def browser_run(site, query, tmp, flags=()):
    server = PageServer(site, isolated=True)
    url = server.url(f"index.html?{query}&report=report")
    browser = subprocess.Popen(
        ["chromium", *flags, "--headless", "--no-sandbox", "--use-gl=angle",
         "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=640,360",
         "--force-device-scale-factor=1",
         "--remote-debugging-port=0", f"--user-data-dir={tmp / 'profile'}", url],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        if not server.received.wait(timeout=600):
            raise RuntimeError("the page sent no report")
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.close()
    report = server.report
    if report["code"] != 0:
        raise RuntimeError("the page's run failed: " + report.get("error", ""))
    return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--frames", type=int, default=460, help="frames per run (60 warm up)")
    args = parser.parse_args()
    if not (WEB / "freerun.js").exists() or not NATIVE.exists() or not shutil.which("chromium"):
        sys.exit("web bench: needs build/web (scripts/web), build/release/freerun and chromium")

    with tempfile.TemporaryDirectory() as name:
        tmp = Path(name)
        site = tmp / "site"
        site.mkdir()
        for f in WEB.iterdir():
            (site / f.name).symlink_to(f)
        shutil.copy(ROUTE, site / ROUTE.name)
        route = f"scene=city&skip-intro&frames={args.frames}&input={ROUTE.name}&profile"

        native = {pace: [native_run(args.frames, pace) for _ in range(args.runs)]
                  for pace in (0, 60)}
        # "" is the page's own pace: one frame per frame callback of the browser.
        headless = {pace: [parse_profile(browser_run(site, f"{route}&headless{pace}",
                                                     tmp)["log"]) for _ in range(args.runs)]
                    for pace in ("&pace=0", "&pace=60", "")}
        optimised = {pace: [parse_profile(browser_run(site, f"{route}&headless{pace}", tmp,
                                                      OPTIMISED)["log"])
                            for _ in range(args.runs)]
                     for pace in ("&pace=0", "&pace=60")}
        drawn = browser_run(site, route, tmp)
        drawn_profile = parse_profile(drawn["log"])

    def median(runs):
        return statistics.median(r["us"] for r in runs)

    def steps(runs):
        keys = runs[0]["steps"].keys()
        return ", ".join(f"{k} {statistics.median(r['steps'][k] for r in runs):.1f}" for k in keys)

    print(f"web bench: the city route, {native[0][0]['frames']} frames after the warm-up, "
          f"median of {args.runs} runs, us per frame")
    for pace, page, name in ((0, "&pace=0", "back to back"), (60, "&pace=60", "60 a second"),
                             (60, "", "60 a second, the browser at its display's rate")):
        n, w = median(native[pace]), median(headless[page])
        print(f"  {name}:")
        print(f"    native (release, headless)  {n:8.1f}   ({steps(native[pace])})")
        print(f"    browser (wasm, headless)    {w:8.1f}   ({steps(headless[page])})")
        print(f"    browser / native            {w / n:8.2f}")
        if page in optimised:
            o = median(optimised[page])
            print(f"    browser, optimised code     {o:8.1f}   ({steps(optimised[page])})")
            print(f"    optimised / native          {o / n:8.2f}")
    print(f"  browser, drawn (SwiftShader, 640x360): frames {drawn['frameMs']:.1f} ms apart, "
          f"{drawn['busyMs']:.2f} ms in the game's callback, engine {drawn_profile['us']:.1f} us "
          f"({steps([drawn_profile])})")


if __name__ == "__main__":
    main()
