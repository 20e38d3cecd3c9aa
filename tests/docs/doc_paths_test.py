#!/usr/bin/env python3
"""The documents describe the code as it is: every repository path they name in backticks and
every relative link they make exists."""
import glob
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1])
TOP = ("app/", "assets/", "bench/", "cmake/", "docs/", "engine/", "fuzz/", "game/",
       "platform/", "scripts/", "tests/", "tools/", "web/")

documents = [ROOT / "README.md", ROOT / "CONTRIBUTING.md", ROOT / "bench" / "README.md"]
documents += sorted((ROOT / "docs").glob("*.md")) + sorted((ROOT / "engine").glob("*/README.md"))
failures = []


def exists(path):
    if any(c in path for c in "*?["):
        return bool(glob.glob(str(ROOT / path), recursive=True))
    return (ROOT / path).exists()


for doc in documents:
    if not doc.exists():
        continue
    text = doc.read_text()
    for span in re.findall(r"`([^`\n]+)`", text):
        for word in span.split():
            word = word.strip("(),;:'\"")
            if not word.startswith(TOP) or "<" in word or "$" in word:
                continue
            # NAME, DIR, N: a placeholder the reader fills in
            if any(re.fullmatch(r"[A-Z]+(\.[a-z]+)?", part) for part in word.split("/")):
                continue
            path = re.sub(r"#.*$", "", word)
            if not exists(path):
                failures.append(f"{doc.relative_to(ROOT)}: names `{word}`, which does not exist")
    for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
        if re.match(r"[a-z]+:", target):
            continue
        if not (doc.parent / target).exists():
            failures.append(f"{doc.relative_to(ROOT)}: links to {target}, which does not exist")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
