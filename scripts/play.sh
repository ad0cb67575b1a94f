#!/usr/bin/env bash
# Fresh machine to playing: installs what is missing, builds, starts the game. With no display the
# game plays itself headless (the autoplay bot) and prints its gameplay events.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${VANTAGE_BUILD_DIR:-build}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$BUILD_DIR/app/vantage" ] && [ "$#" -eq 0 ]; then
  exec "$BUILD_DIR/app/vantage"
fi
if [ "$#" -gt 0 ]; then exec "$BUILD_DIR/app/vantage" "$@"; fi
exec "$BUILD_DIR/app/vantage" --headless --autoplay --levels 3 --events
