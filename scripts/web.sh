#!/usr/bin/env bash
# The game for the web: installs what the build needs (Debian's emscripten; deb-src lines and tcl for the
# sources of zlib and SQLite), compiles those once into build-web/deps/, builds the game to WebAssembly
# into build-web/ (the headless runner for node, the page's game), and leaves the static site in
# build-web/site/ with gzip copies for the server. `bash scripts/web-serve.sh` serves it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web-setup.sh
BUILD_DIR="${VANTAGE_WEB_BUILD_DIR:-build-web}"
export NODE_PATH=/usr/share/nodejs # emscripten's JavaScript helpers
bash scripts/web-deps.sh
DEPS="$(cd "$BUILD_DIR/deps" && pwd)"
emcmake cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTAGE_WEB_DEPS="$DEPS" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "${VANTAGE_JOBS:-4}" --target vantage vantage-web
node app/web/make-site.js "$BUILD_DIR"
