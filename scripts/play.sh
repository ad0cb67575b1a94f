#!/usr/bin/env bash
# Fresh machine to playing: installs what is missing, builds, starts the game in a window. With no
# display the game plays itself headless (the autoplay bot) and prints its gameplay events. Extra
# arguments go to the game instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${VANTAGE_BUILD_DIR:-build}"
GAME="$BUILD_DIR/app/vantage"
if [ "$#" -gt 0 ]; then exec "$GAME" "$@"; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$GAME" --window
fi
echo "play: no display found, so the game plays itself headless (autoplay bot, three levels)" >&2
exec "$GAME" --headless --autoplay --levels 3 --events
