#!/usr/bin/env bash
# Pictures of the screens around the puzzle at 9:19.5, in English and German, into $BUILD/screens-shots/:
#   desktop_<lang>_<screen>.png   the window, 540x1170 (under Xvfb when there is no display)
#   page_<lang>_<screen>.png      the phone page in headless chromium, 390x844 at 3 device pixels
# for the screens start (the level reached, levels completed), pause, settings, about, levels (level
# select) and complete (level complete), each opened by the game itself (--open SCREEN) with eleven
# levels completed. The page's pictures need the web build (bash scripts/web.sh) and are skipped
# without it.
#   bash scripts/screens-shots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${VANTAGE_BUILD_DIR:-build}"
WEB_DIR="${VANTAGE_WEB_BUILD_DIR:-build-web}"
if [ ! -x "$BUILD/app/vantage" ]; then
    cmake -S . -B "$BUILD" -G Ninja >/dev/null
    cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target vantage
fi
OUT="$BUILD/screens-shots"
rm -rf "$OUT"
mkdir -p "$OUT"
run() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x2600x24" "$@"; fi
}
for lang in en de; do
    for screen in start pause settings about levels complete; do
        data="$(mktemp -d)"
        args=(--window --quiet --size 540x1170 --level 12 --language "$lang" --data-dir "$data"
              --screenshot "$OUT/desktop_${lang}_${screen}.png")
        if [ "$screen" = start ]; then args+=(--frames 60); else args+=(--frames 260 --open "$screen"); fi
        run "$BUILD/app/vantage" "${args[@]}"
        rm -rf "$data"
    done
done
if [ -f "$WEB_DIR/site/index.html" ]; then
    bash scripts/web-npm.sh >/dev/null
    VANTAGE_WEB_BUILD_DIR="$WEB_DIR" node scripts/screens-page.js "$OUT"
else
    echo "screens-shots: no web build in $WEB_DIR (bash scripts/web.sh): the phone page's pictures are skipped" >&2
fi
ls "$OUT"
