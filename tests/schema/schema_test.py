#!/usr/bin/env python3
"""The scene schema: `freerun --schema` matches the committed copy that editors read, every
shipped scene and template points at it and validates against it, and a misspelt field is
flagged by the schema just as the loader refuses it."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

import jsonschema

FREERUN, SOURCE = sys.argv[1], pathlib.Path(sys.argv[2])
ASSETS = SOURCE / "assets"
COMMITTED = ASSETS / "scene.schema.json"
ENV = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


made = subprocess.run([FREERUN, "--schema"], capture_output=True, text=True, env=ENV, check=True)
schema = json.loads(made.stdout)
check(schema == json.loads(COMMITTED.read_text()),
      f"{COMMITTED} is not what freerun --schema prints: run scripts/schema")
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

shipped = sorted(ASSETS.glob("scenes/*.json")) + sorted(ASSETS.glob("templates/**/*.json"))
check(len(shipped) > 10, f"only {len(shipped)} scene and template files found")
for path in shipped:
    data = json.loads(path.read_text())
    want = os.path.relpath(COMMITTED, path.parent)
    check(data.get("$schema") == want, f"{path}: \"$schema\" should be \"{want}\"")
    for error in validator.iter_errors(data):
        where = "/".join(str(p) for p in error.absolute_path)
        failures.append(f"{path}: {where}: {error.message[:200]}")

# A typo in a field is caught by both: the editor through the schema, the game when loading.
with tempfile.TemporaryDirectory() as scratch:
    scene = {"objects": [{"name": "Crate", "components": [
        {"type": "BoxCollider", "size": [1, 1, 1]},
        {"type": "Rigidbody", "mas": 2}]}]}
    check(not validator.is_valid(scene), "the schema accepts the misspelt field \"mas\"")
    check(any("mas" in e.message for e in validator.iter_errors(scene)),
          "the schema's complaint does not name \"mas\"")
    fixed = json.loads(json.dumps(scene))
    fixed["objects"][0]["components"][1] = {"type": "Rigidbody", "mass": 2}
    check(validator.is_valid(fixed), "the schema refuses the corrected scene: " +
          "; ".join(e.message for e in validator.iter_errors(fixed)))
    file = pathlib.Path(scratch) / "typo.json"
    file.write_text(json.dumps(scene))
    run = subprocess.run([FREERUN, "--headless", "--data-dir", "-", "--scene-file", str(file)],
                         capture_output=True, text=True, env=ENV)
    check(run.returncode != 0 and "Rigidbody.mas" in run.stderr,
          f"the loader does not refuse the misspelt field: {run.returncode} {run.stderr}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
