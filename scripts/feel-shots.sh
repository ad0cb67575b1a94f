#!/usr/bin/env bash
# Pictures of the feel of play, into $BUILD/screenshots/ (the window, under Xvfb when there is no
# display):
#   level-complete.png   the bot finishes level LEVEL (default 1): the level-complete screen, the
#                        character riding the cluster as it spins
#   start-0s.png, start-10s.png
#                        the start screen one second in and ten seconds later: the cluster spins in place
#   bash scripts/feel-shots.sh [LEVEL]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${VANTAGE_BUILD_DIR:-build}"
LEVEL="${1:-1}"
SIZE="${SIZE:-420x910}"
if [ ! -x "$BUILD/app/vantage" ]; then
    cmake -S . -B "$BUILD" -G Ninja >/dev/null
    cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target vantage
fi
OUT="$BUILD/screenshots"
mkdir -p "$OUT"
run() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x2600x24" "$@"; fi
}
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
# The frame of the level's end, from a headless run of the same seed and size (the window steps the
# same fixed frames), then 2.5 s more: the panel is up (it comes 1.5 s after the end), the bot has not
# tapped on yet, and the cluster has turned with the character on it.
done_frame="$("$BUILD/app/vantage" --headless --autoplay --quiet --level "$LEVEL" --size "$SIZE" --levels 1 \
    --events --data-dir "$data/probe" | sed -n 's/^{"frame":\([0-9]*\),.*"event":"LevelComplete".*/\1/p' | head -1)"
[ -n "$done_frame" ] || { echo "feel-shots: level $LEVEL never completed" >&2; exit 1; }
run "$BUILD/app/vantage" --window --autoplay --quiet --level "$LEVEL" --size "$SIZE" \
    --frames "$((done_frame + 150))" --data-dir "$data/complete" --screenshot "$OUT/level-complete.png"
run "$BUILD/app/vantage" --window --quiet --size "$SIZE" --frames 60 --data-dir "$data/start0" \
    --screenshot "$OUT/start-0s.png"
run "$BUILD/app/vantage" --window --quiet --size "$SIZE" --frames 660 --data-dir "$data/start10" \
    --screenshot "$OUT/start-10s.png"
echo "$OUT/level-complete.png"
echo "$OUT/start-0s.png"
echo "$OUT/start-10s.png"
