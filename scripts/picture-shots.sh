#!/usr/bin/env bash
# Writes the pictures that show what the player sees, at 9:19.5 (420x910) and in landscape (910x420),
# into $BUILD/picture-shots/ (the window, under Xvfb when there is no display):
#   change_L<level>_<frame>.png  every frame across the change from levels 1, 5 and 11 to the next
#   stage_L<level>_<shape>.png   the first stage of levels 11, 15 and 25 mid-play (walkway and character size)
#   palette_L<level>_<shape>.png levels 5 and 30 mid-play (contrast of the cubes against the backdrop)
#   start_<shape>.png            the first frames after start-up (and the start screen's shades)
#   prompt_L<level>_<shape>.png  levels 1, 3, 4, 5 and 20 left untouched: the drag prompt the level's
#                                clamps allow, beside the cluster, inside the safe area
#   complete_<shape>.png         the level-complete screen (its shade without bands)
#   pause_<shape>.png            the pause screen (it also opens when the window loses the focus)
#   bash scripts/picture-shots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${VANTAGE_BUILD_DIR:-build}"
if [ ! -x "$BUILD/app/vantage" ]; then
    cmake -S . -B "$BUILD" -G Ninja >/dev/null
    cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target vantage
fi
OUT="$BUILD/picture-shots"
rm -rf "$OUT"
mkdir -p "$OUT"
run() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x2600x24" "$@"; fi
}
# shot NAME SIZE FRAMES [FROM] [LEVEL] [SCREEN]: one run of the bot (with SCREEN, of the game going to
# that screen by itself, nobody touching); with FROM every frame from FROM on.
shot() {
    local name="$1" size="$2" frames="$3" from="${4:-}" level="${5:-}" screen="${6:-}" data
    data="$(mktemp -d)"
    local args=(--window --quiet --size "$size" --frames "$frames" --data-dir "$data" --screenshot "$OUT/$name.png")
    if [ -n "$screen" ]; then
        args+=(--open "$screen")
        [ -n "$level" ] && args+=(--level "$level")
    elif [ -n "$level" ]; then
        args+=(--autoplay --level "$level")
    fi
    [ -n "$from" ] && args+=(--screenshot-from "$from")
    run "$BUILD/app/vantage" "${args[@]}"
    rm -rf "$data"
}
for shape in 420x910:9x19.5 910x420:landscape; do
    size="${shape%%:*}"
    name="${shape##*:}"
    shot "start_$name" "$size" 3 1
    for level in 11 15 25; do shot "stage_L${level}_$name" "$size" 200 "" "$level"; done
    for level in 5 30; do shot "palette_L${level}_$name" "$size" 200 "" "$level"; done
    # The drag prompt shows after four seconds without a touch.
    for level in 1 3 4 5 20; do shot "prompt_L${level}_$name" "$size" 360 "" "$level" play; done
    shot "complete_$name" "$size" 260 "" 5 complete
    shot "pause_$name" "$size" 260 "" 5 pause
done
shot change_L1 420x910 524 516 1
shot change_L5 420x910 601 594 5
shot change_L11 420x910 1037 1030 11
ls "$OUT"
