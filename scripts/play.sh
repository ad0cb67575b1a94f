#!/usr/bin/env bash
# Fresh machine to playing: installs what is missing, builds, starts the game. With no display the
# game plays itself headless (the autoplay bot) and prints its gameplay events. Extra arguments go to
# the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${VANTAGE_BUILD_DIR:-build}"
GAME="$BUILD_DIR/app/vantage"
if [ "$#" -gt 0 ]; then exec "$GAME" "$@"; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$GAME" --help | grep -q -- "--window"; then
  exec "$GAME" --window
fi
if "$GAME" --help | grep -q -- "--autoplay"; then
  exec "$GAME" --headless --autoplay --levels 3 --events
fi
exec "$GAME" --headless --frames 600
