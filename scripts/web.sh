#!/usr/bin/env bash
# The game for the web: installs what the build needs (Debian's emscripten; deb-src lines and tcl for the
# sources of zlib and SQLite), compiles those once into build-web/deps/, builds the game to WebAssembly
# into build-web/ (the headless runner for node, the page's game), and leaves the static site in
# build-web/site/ with gzip copies for the server. `bash scripts/web-serve.sh` serves it.
# With VANTAGE_WEB_CCACHE=DIR the compiler runs through ccache with its cache in DIR, so that a second
# build of the same sources (another folder, the same flags) takes the objects the first one made and
# still links, optimises and packs everything afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web-setup.sh
BUILD_DIR="${VANTAGE_WEB_BUILD_DIR:-build-web}"
export NODE_PATH=/usr/share/nodejs # emscripten's JavaScript helpers
bash scripts/web-deps.sh
DEPS="$(cd "$BUILD_DIR/deps" && pwd)"
launcher=()
if [ -n "${VANTAGE_WEB_CCACHE:-}" ]; then
  mkdir -p "$VANTAGE_WEB_CCACHE"
  export CCACHE_DIR CCACHE_CONFIGPATH CCACHE_BASEDIR
  CCACHE_DIR="$(cd "$VANTAGE_WEB_CCACHE" && pwd)"
  # ccache's own defaults, not the machine's settings: no sloppiness may hand back an object built
  # from other bytes (a time macro, a changed header).
  CCACHE_CONFIGPATH="$CCACHE_DIR/ccache.conf"
  # Paths inside the source tree are compared relative to the build folder, so that two build folders
  # side by side in it (each with its deps/) make the same compiler calls.
  CCACHE_BASEDIR="$PWD"
  # Without precompiled headers: clang stamps each one with the time it was made, so a second build's
  # would differ from the first's, and every file compiled with it would miss the cache.
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DVANTAGE_PCH=OFF)
fi
emcmake cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTAGE_WEB_DEPS="$DEPS" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" "${launcher[@]}" "$@" >/dev/null
# VANTAGE_WEB_TARGETS picks the targets (default both: the node runner and the page's game; the site
# needs only the page's).
read -r -a targets <<<"${VANTAGE_WEB_TARGETS:-vantage vantage-web}"
cmake --build "$BUILD_DIR" -j "${VANTAGE_JOBS:-4}" --target "${targets[@]}"
node app/web/make-site.js "$BUILD_DIR"
