#!/usr/bin/env bash
# Writes pictures of levels mid-play at phone shapes into the build folder: the bot plays each level
# for a few seconds in the window (under Xvfb when there is no display) and the last frame is saved as
# $BUILD/screenshots/level<N>_<shape>.png. Levels and shapes can be given:
#   bash scripts/screenshots.sh [LEVEL...]        # default: 6 14 22 30
#   SHAPES="540x960:9x16 540x1260:9x21" bash scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${VANTAGE_BUILD_DIR:-build}"
LEVELS=("$@")
[ ${#LEVELS[@]} -gt 0 ] || LEVELS=(6 14 22 30)
SHAPES="${SHAPES:-540x960:9x16 540x1260:9x21}"
FRAMES="${FRAMES:-100}"
if [ ! -x "$BUILD/app/vantage" ]; then
    cmake -S . -B "$BUILD" -G Ninja >/dev/null
    cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target vantage
fi
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
run() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x2600x24" "$@"; fi
}
for level in "${LEVELS[@]}"; do
    for shape in $SHAPES; do
        size="${shape%%:*}"
        name="${shape##*:}"
        data="$(mktemp -d)"
        run "$BUILD/app/vantage" --window --autoplay --quiet --level "$level" --size "$size" \
            --frames "$FRAMES" --data-dir "$data" --screenshot "$OUT/level${level}_${name}.png"
        rm -rf "$data"
        echo "$OUT/level${level}_${name}.png"
    done
done
