#!/usr/bin/env bash
# CPack's Debian package and .tar.gz of a finished build: the package names the libraries the
# game runs on, dpkg -x puts a tree whose program plays the city from a folder outside it, the
# archive holds the same tree, and lintian (where it is installed) finds no missing dependency.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
. "$(dirname "$0")/scratch.sh"

cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" ||
  fail "cpack: $(cat "$scratch/cpack.log")"
debs=("$scratch"/packages/freerun_*.deb) archives=("$scratch"/packages/freerun-*.tar.gz)
deb="${debs[0]}" archive="${archives[0]}"
[ -f "$deb" ] && [ -f "$archive" ] || fail "cpack made no .deb and .tar.gz"

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libsdl2 libbullet libopenal libepoxy libpng libjpeg fonts-dejavu-core; do
  grep -q "\b$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done

dpkg -x "$deb" "$scratch/root"
play_city "$scratch/root/usr"
rm "$scratch/root/usr/share/freerun/scenes/city.json"  # what it played was the package's city
fails_naming "$scratch/root/usr" "$scratch/root/usr/share/freerun/scenes/city.json"

# The archive is the same install tree under one top folder.
diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's#^\./usr/##' | sort) \
  <(tar -tzf "$archive" | grep -v '/$' | sed 's#^[^/]*/##' | sort) ||
  fail "the archive and the package hold different files"

if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || true
  if grep -Ei '^[EW]: .*(depend|prerequisite)' "$scratch/lintian.txt"; then
    fail "lintian finds missing dependencies"
  fi
  echo "lintian: $(grep -c '^E:' "$scratch/lintian.txt") errors, none about dependencies"
fi
echo "package: $(basename "$deb") depends on $depends; it and $(basename "$archive") play the city"
