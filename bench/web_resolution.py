#!/usr/bin/env python3
"""Dynamic resolution in the page: the city at a phone's screen (1170 x 2532 pixels, held
upright) drawn by software WebGL in headless Chromium, with and without dynamic resolution
(?fixed-resolution): the mean time between the page's frames, the engine's own time per frame
after the first 60 (--profile) and the size it draws at in the end.

    bench/web_resolution.py [--frames N] [--size W,H]      (needs build/web: scripts/web)
"""
import argparse
import re
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from web_start import WEB, free_port, visit  # noqa: E402
from page_server import link_site  # noqa: E402

DRAWN = re.compile(r"drawn: (\d+)x(\d+) of (\d+)x(\d+)")
PROFILE = re.compile(r"profile: \d+ frames, ([\d.]+) us per frame")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=400)
    parser.add_argument("--size", default="1170,2532")
    args = parser.parse_args()
    if not (WEB / "freerun.js").exists() or not shutil.which("chromium"):
        sys.exit("web resolution bench: needs build/web (scripts/web) and chromium")
    with tempfile.TemporaryDirectory() as name:
        tmp = Path(name)
        site = link_site(tmp, WEB)
        for label, extra in (("dynamic", ""), ("fixed", "&fixed-resolution")):
            query = f"scene=city&skip-intro&frames={args.frames}&profile{extra}"
            report, _ = visit(site, tmp / f"profile-{label}", free_port(), query, "local", 0,
                              window=args.size)
            log = "\n".join(report["log"])
            drawn = DRAWN.search(log)
            engine = PROFILE.search(log)
            fps = 1000 / report["frameMs"] if report["frameMs"] else 0
            print(f"{label:8} {fps:5.1f} frames a second ({report['frameMs']:.0f} ms apart), "
                  f"engine {float(engine.group(1)) / 1000 if engine else 0:.1f} ms a frame, drawn "
                  f"{drawn.group(0)[7:] if drawn else '?'}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
