#!/usr/bin/env python3
"""Finishes the web page's folder after the game is linked: writes the service worker (sw.js) with
the build's version (a hash of every file it caches) and the list of those files, and a Brotli and
a gzip copy beside each file that compresses well, which `scripts/web serve` sends to browsers
that accept them (Brotli through Debian's `brotli` tool, which scripts/web installs).

    tools/make_web_cache.py WEB_DIR WORKER_SOURCE FILE...   (FILE: relative to WEB_DIR)
"""
import gzip
import hashlib
import json
import subprocess
import sys
from pathlib import Path

# Pictures are compressed already.
COMPRESSED = {".png"}


def brotli(data):
    return subprocess.run(["brotli", "--best", "--stdout", "-"], input=data, check=True,
                          stdout=subprocess.PIPE).stdout


PACKERS = {".br": brotli, ".gz": lambda data: gzip.compress(data, compresslevel=9, mtime=0)}


def precompress(path):
    """Writes PATH.br and PATH.gz when they are a tenth smaller; removes stale ones when not."""
    data = path.read_bytes()
    for suffix, pack in PACKERS.items():
        packed = pack(data)
        target = path.with_name(path.name + suffix)
        if len(packed) < len(data) * 0.9:
            target.write_bytes(packed)
        elif target.exists():
            target.unlink()


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: make_web_cache.py WEB_DIR WORKER_SOURCE FILE...")
    web, source, names = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    digest = hashlib.sha256()
    for name in names:
        path = web / name
        if not path.is_file():
            sys.exit(f"make_web_cache.py: {path} is missing")
        digest.update(name.encode() + b"\0")
        digest.update(hashlib.sha256(path.read_bytes()).digest())
        if path.suffix not in COMPRESSED:
            precompress(path)
    build = {"version": digest.hexdigest()[:16], "files": names}
    worker = web / "sw.js"
    worker.write_text(f"const BUILD = {json.dumps(build)};\n" + source.read_text())
    precompress(worker)


if __name__ == "__main__":
    main()
