#!/usr/bin/env bash
# The installed launcher entry, icons and AppStream metadata: both validators pass, and the
# entry, the icon and the screenshots they name exist.
# Usage: desktop_entry_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
. "$(dirname "$0")/scratch.sh"

prefix="$scratch/installed"
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/freerun.desktop"
metainfo="$prefix/share/metainfo/freerun.metainfo.xml"

desktop-file-validate "$entry" || fail "desktop-file-validate: $entry"
# The id stays the program's plain name, as the file names are: no reverse-DNS name is ours yet.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
  fail "appstreamcli validate: $metainfo"

grep -qx 'Exec=freerun' "$entry" || fail "the entry does not start freerun"
grep -qx 'Categories=Game;.*' "$entry" || fail "the entry is not a game"
[ -x "$prefix/bin/$(sed -n 's/^Exec=//p' "$entry")" ] || fail "the entry's program is not installed"
grep -q '<launchable type="desktop-id">freerun.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not launch the entry"

# An icon of each usual size, a PNG of that many pixels a side (the IHDR chunk's width, height).
icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no $png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png: no PNG"
  read -r w h < <(od -An -j16 -N8 -tu1 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" -eq "$size" ] && [ "$h" -eq "$size" ] || fail "$png is ${w}x$h"
done

# Each screenshot of the metadata is one of the pictures that scripts/screenshots renders.
shots="$(sed -n 's#.*<image>.*/screenshots/\([^<]*\)</image>.*#\1#p' "$metainfo")"
[ "$(wc -w <<<"$shots")" -eq "$(grep -c '<screenshot[ >]' "$metainfo")" ] ||
  fail "a screenshot without a picture from screenshots/"
for shot in $shots; do
  [ -f "$source/docs/screenshots/$shot" ] || fail "no docs/screenshots/$shot"
done
[ "$(grep -c '<caption>' "$metainfo")" -eq "$(wc -w <<<"$shots")" ] ||
  fail "a screenshot without a caption"
echo "desktop entry: both validators pass; the program, ${icon} icons and screenshots exist"
