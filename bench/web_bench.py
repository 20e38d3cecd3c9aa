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
  - steady, both builds: the route played over and over (a lap every 8 s) for a minute of play
    before the profile starts (--profile-after), back to back and at 60 frames a second: by then
    the browser runs the game's hot code optimised, as it does for a player after the first
    minute;
  - browser, drawn: the page with its window and software WebGL (SwiftShader): the time between
    the browser's frames, the time in the game's frame callback and the engine's own figure,
    whose draw step now also issues the WebGL calls.
The page is served cross-origin isolated, which gives its clock microseconds (browsers round it
to 0.1 ms otherwise). Prints the figures and the browser / native ratio; asserts nothing.

    bench/web_bench.py [--runs N] [--frames N] [--steady-after N]
"""
import argparse
import json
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
from page_server import PageServer, link_site  # noqa: E402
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


# The route's laps: its events again every LAP seconds, everything let go at the end of each.
LAP = 8.0


def write_laps(path, laps):
    events = json.loads(ROUTE.read_text())["events"]
    out = []
    for lap in range(laps):
        out += [dict(e, t=round(e["t"] + lap * LAP, 3)) for e in events]
        end = round((lap + 1) * LAP - 0.1, 3)
        out += [{"t": end, "axis": "Vertical", "value": 0.0}, {"t": end, "release": "Run"}]
    path.write_text(json.dumps({"events": out}))


def native_run(frames, pace, route=ROUTE, after=60):
    out = subprocess.run([str(NATIVE), "--headless", "--scene", "city", "--skip-intro",
                          "--frames", str(frames), "--data-dir", "-", "--input", str(route),
                          "--profile-after", str(after), "--pace", str(pace)], cwd=ROOT, check=True,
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
    parser.add_argument("--steady-after", type=int, default=3000,
                        help="frames of play before the steady runs' profile")
    args = parser.parse_args()
    if not (WEB / "freerun.js").exists() or not NATIVE.exists() or not shutil.which("chromium"):
        sys.exit("web bench: needs build/web (scripts/web), build/release/freerun and chromium")

    with tempfile.TemporaryDirectory() as name:
        tmp = Path(name)
        site = link_site(tmp, WEB)
        shutil.copy(ROUTE, site / ROUTE.name)
        route = f"scene=city&skip-intro&frames={args.frames}&input={ROUTE.name}&profile"
        steady_frames = args.steady_after + args.frames - 60
        laps = site / "route_laps.json"
        write_laps(laps, int(steady_frames / 60 / LAP) + 1)
        steady_route = (f"scene=city&skip-intro&frames={steady_frames}&input={laps.name}"
                        f"&profile-after={args.steady_after}&headless")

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
        # Taken in turn, native then browser, so that the machine's load weighs on both alike.
        steady = {0: ([], []), 60: ([], [])}
        for pace, (native_runs, browser_runs) in steady.items():
            for _ in range(args.runs):
                native_runs.append(native_run(steady_frames, pace, laps, args.steady_after))
                browser_runs.append(parse_profile(
                    browser_run(site, f"{steady_route}&pace={pace}", tmp)["log"]))
        drawn = browser_run(site, route, tmp)
        drawn_profile = parse_profile(drawn["log"])

    def median(runs):
        return statistics.median(r["us"] for r in runs)

    def steps(runs):
        keys = runs[0]["steps"].keys()
        return ", ".join(f"{k} {statistics.median(r['steps'][k] for r in runs):.1f}" for k in keys)

    def compare(name, native_runs, browser_runs):
        n, w = median(native_runs), median(browser_runs)
        print(f"  {name}:")
        print(f"    native (release, headless)  {n:8.1f}   ({steps(native_runs)})")
        print(f"    browser (wasm, headless)    {w:8.1f}   ({steps(browser_runs)})")
        print(f"    browser / native            {w / n:8.2f}")
        return n

    print(f"web bench: the city route, {native[0][0]['frames']} frames after the warm-up, "
          f"median of {args.runs} runs, us per frame")
    for pace, page, name in ((0, "&pace=0", "back to back"), (60, "&pace=60", "60 a second"),
                             (60, "", "60 a second, the browser at its display's rate")):
        n = compare(name, native[pace], headless[page])
        if page in optimised:
            o = median(optimised[page])
            print(f"    browser, optimised code     {o:8.1f}   ({steps(optimised[page])})")
            print(f"    optimised / native          {o / n:8.2f}")
    print(f"  browser, drawn (SwiftShader, 640x360): frames {drawn['frameMs']:.1f} ms apart, "
          f"{drawn['busyMs']:.2f} ms in the game's callback, engine {drawn_profile['us']:.1f} us "
          f"({steps([drawn_profile])})")
    print(f"steady: the route's laps, {steady[0][0][0]['frames']} frames after the first "
          f"{args.steady_after}, median of {args.runs} runs, us per frame")
    for pace, name in ((0, "back to back"), (60, "60 a second")):
        compare(name, *steady[pace])


if __name__ == "__main__":
    main()
