#!/usr/bin/env bash
# cmake --install of a finished build, copied elsewhere: the copy holds every asset and sound
# and plays the city from a folder outside the trees, reading its own assets, not the source's.
# Usage: install_tree_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
. "$(dirname "$0")/scratch.sh"

cmake --install "$build" --prefix "$scratch/installed" >/dev/null
cp -a "$scratch/installed" "$scratch/copy"
rm -rf "$scratch/installed"
prefix="$scratch/copy"
[ -x "$prefix/bin/freerun" ] || fail "no bin/freerun"
[ -f "$prefix/share/doc/freerun/README.md" ] || fail "no share/doc/freerun/README.md"
diff -r "$source/assets" "$prefix/share/freerun" -x sounds || fail "the installed assets differ"
diff -r "$build/assets/sounds" "$prefix/share/freerun/sounds" || fail "the installed sounds differ"

play_city "$prefix"

# What the copy plays is its own: a sound or a scene broken in the copy stops it.
assets="$prefix/share/freerun"
cp "$assets/sounds/land_1.wav" "$scratch/land_1.wav"
echo "not a sound" >"$assets/sounds/land_1.wav"
fails_naming "$prefix" "$assets/sounds/land_1.wav"
cp "$scratch/land_1.wav" "$assets/sounds/land_1.wav"
rm "$assets/scenes/city.json"
fails_naming "$prefix" "$assets/scenes/city.json"
echo "install tree: every asset installed, the copy plays the city from $scratch/elsewhere"
