#!/usr/bin/env bash
# The installed game, as the test Install.DebianPackage: installs the build folder given into a scratch
# prefix, makes the Debian package, unpacks it into a scratch folder with dpkg-deb and plays a level
# headless from there. The installed program must find the installed data files by itself (it names
# the folder it loads them from on stderr), and the package must say what it needs from Debian 12.
#
#   bash tests/install/package.sh BUILD_DIR
set -euo pipefail
B="$(cd "${1:?usage: package.sh BUILD_DIR}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package.sh: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh installs it)"
done

# The layout a desktop expects, under the prefix.
expect_layout() {
  local root="$1"
  for f in bin/vantage bin/vantage-levels share/vantage/scenes/Boot.scene.json \
           share/applications/vantage.desktop share/icons/hicolor/256x256/apps/vantage.png; do
    [ -e "$root/$f" ] || fail "$root has no $f"
  done
  desktop-file-validate "$root/share/applications/vantage.desktop"
}

# A level played headless from the prefix, on the prefix's own data files.
play_from() {
  local root="$1" data="$2"
  "$root/bin/vantage" --headless --autoplay --levels 1 --events --data-dir "$data" >"$data.events" 2>"$data.err" ||
    fail "$root/bin/vantage failed: $(cat "$data.err")"
  grep -qxF "data files: $root/share/vantage" "$data.err" ||
    fail "$root/bin/vantage did not load the installed data files: $(grep 'data files' "$data.err")"
  grep -q '"event":"LevelComplete"' "$data.events" || fail "no level was completed from $root"
  "$root/bin/vantage-levels" check --scenes-only >/dev/null || fail "$root/bin/vantage-levels check failed"
}

# readme: cmake --install build --prefix ~/.local
cmake --install "$B" --prefix "$scratch/prefix" >/dev/null
expect_layout "$scratch/prefix"
play_from "$scratch/prefix" "$scratch/prefix-data"

# readme: cpack --config build/CPackConfig.cmake -B build/package
cpack --config "$B/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
deb="$(ls "$scratch"/package/vantage_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libc6 libstdc++6 libsqlite3-0 zlib1g fonts-dejavu-core; do
  grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
if grep -q '^DESKTOP_FOUND:INTERNAL=1' "$B/CMakeCache.txt"; then
  for needed in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libgles2 libpng16-16; do
    grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed: $depends"
  done
fi
dpkg-deb -x "$deb" "$scratch/root"
expect_layout "$scratch/root/usr"
play_from "$scratch/root/usr" "$scratch/root-data"
echo "package.sh: $(basename "$deb") ($depends) installs and plays from its own files"
