#!/usr/bin/env bash
# The README's quick commands, run as the test Readme.QuickCommandsRun from the source tree on the
# build folder given (the README says build/). Each "# readme:" line names the command as the README
# shows it; the lines after it run it, with placeholders filled in and anything the command would
# write into the repository written into a scratch folder and compared instead.
#
#   bash tests/readme/quick.sh BUILD_DIR
set -euo pipefail
B="${1:?usage: quick.sh BUILD_DIR}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "quick.sh: $*" >&2; exit 1; }

# readme: build/app/vantage --help
"$B/app/vantage" --help >"$scratch/help"
grep -q -- '--headless' "$scratch/help" || fail "--help does not list --headless"

# readme: build/app/vantage --headless --autoplay --levels 30 --events --data-dir /tmp/vantage-data
"$B/app/vantage" --headless --autoplay --levels 30 --events --data-dir "$scratch/data" >"$scratch/events" 2>/dev/null
[ "$(grep -c '"event":"LevelComplete"' "$scratch/events")" -eq 30 ] || fail "the bot did not complete 30 levels"

# readme: build/app/vantage --dump-prefs --data-dir /tmp/vantage-data
"$B/app/vantage" --dump-prefs --data-dir "$scratch/data" >"$scratch/prefs"
grep -q '"CurrentLevel":30' "$scratch/prefs" || fail "--dump-prefs does not show the 30 levels played"

# In a window under Xvfb when the build has the desktop player; with no display it plays headless.
# readme: build/app/vantage
if command -v xvfb-run >/dev/null 2>&1 && grep -q '^DESKTOP_FOUND:INTERNAL=1' "$B/CMakeCache.txt"; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$B/app/vantage" --frames 30 --data-dir "$scratch/window" >/dev/null 2>&1
else
  env -u DISPLAY -u WAYLAND_DISPLAY "$B/app/vantage" --data-dir "$scratch/window" >/dev/null 2>&1
fi

# readme: bash scripts/feel-shots.sh
if command -v xvfb-run >/dev/null 2>&1 && grep -q '^DESKTOP_FOUND:INTERNAL=1' "$B/CMakeCache.txt"; then
  VANTAGE_BUILD_DIR="$B" bash scripts/feel-shots.sh >"$scratch/feel-shots"
  [ "$(wc -l <"$scratch/feel-shots")" -eq 3 ] || fail "feel-shots.sh did not name its three pictures"
  while read -r shot; do [ -s "$shot" ] || fail "feel-shots.sh: $shot is missing"; done <"$scratch/feel-shots"
fi

# readme: build/app/vantage-levels check [--assets DIR] [--scenes-only]
"$B/app/vantage-levels" check >/dev/null
"$B/app/vantage-levels" check --assets assets --scenes-only >/dev/null

# readme: build/tools/levelgen/vantage-levelgen all --out assets/scenes/levels
"$B/tools/levelgen/vantage-levelgen" all --out "$scratch/levels" >/dev/null
diff -r "$scratch/levels" assets/scenes/levels >/dev/null || fail "vantage-levelgen all differs from assets/scenes/levels"

# readme: vantage-levelgen level NAME --seed N ...
"$B/tools/levelgen/vantage-levelgen" level J05 --seed 7 --out - >"$scratch/J05.scene.json"
grep -q '"objects"' "$scratch/J05.scene.json" || fail "vantage-levelgen level wrote no scene"

# readme: python3 tools/sounds/make_sounds.py
python3 tools/sounds/make_sounds.py "$scratch/clips" >/dev/null
for clip in "$scratch"/clips/*.wav; do
  cmp -s "$clip" "assets/audio/clips/$(basename "$clip")" || fail "make_sounds.py: $(basename "$clip") differs"
done

# readme: python3 tools/icon/make_icon.py
python3 tools/icon/make_icon.py "$scratch/vantage.png"
cmp -s "$scratch/vantage.png" app/install/vantage.png || fail "make_icon.py differs from app/install/vantage.png"

echo "quick.sh: the README's quick commands ran"
