#!/usr/bin/env bash
# The web build's tests, after scripts/web.sh: the WebAssembly headless runner under node against the
# native one (the native runner is built into build/ if it is missing), then the page in headless
# chromium as a phone (start screen, a tap, three levels by the bot, progress across visits, offline),
# levels played with real touch events, the site as hosts serve it (a link with foreign parameters, a
# first visit's requests, the sound's resumption, an update between levels), the page's language, the
# interface inside the safe area in portrait and landscape, and a second build compared with the first
# byte for byte.
# Exits non-zero when any fails.
set -euo pipefail
cd "$(dirname "$0")/.."
WEB_DIR="${VANTAGE_WEB_BUILD_DIR:-build-web}"
NATIVE_DIR="${VANTAGE_BUILD_DIR:-build}"
if [ ! -f "$WEB_DIR/site/index.html" ] || [ ! -f "$WEB_DIR/app/vantage.js" ]; then
  echo "web-test: no web build in $WEB_DIR: run bash scripts/web.sh first" >&2
  exit 1
fi
if [ ! -x "$NATIVE_DIR/app/vantage" ]; then
  cmake -S . -B "$NATIVE_DIR" -G Ninja >/dev/null
  cmake --build "$NATIVE_DIR" -j "${VANTAGE_JOBS:-4}" --target vantage
fi
bash scripts/web-npm.sh
status=0
# The second build (for the byte-for-byte test at the end) is all compiling and linking: it runs beside
# the browser tests, which mostly wait for frames.
repro_log="$(mktemp)"
trap 'rm -f "$repro_log"' EXIT
bash tests/web/repro.sh "$WEB_DIR" >"$repro_log" 2>&1 &
repro_pid=$!
# Features every major browser has shipped for three years or more, and none beyond them.
echo "== the WebAssembly uses only features every major browser has had for years (no tail calls, threads or GC)"
SHIPPED=(--mvp-features --enable-exception-handling --enable-bulk-memory --enable-nontrapping-float-to-int
         --enable-sign-ext --enable-simd --enable-multivalue)
for wasm in "$WEB_DIR/app/vantage-web.wasm" "$WEB_DIR/app/vantage.wasm"; do
  if wasm-opt "${SHIPPED[@]}" -q "$wasm" -o /dev/null; then echo "ok: $wasm"; else
    echo "FAIL: $wasm uses features beyond those every major browser has shipped" >&2; status=1; fi
done
echo "== the WebAssembly runner under node against the native runner"
bash tests/web/node.sh "$NATIVE_DIR" "$WEB_DIR" || status=1
echo "== the page in headless chromium"
node tests/web/page.test.js || status=1
echo "== a level by touch"
node tests/web/touch.test.js || status=1
echo "== the site as hosts serve it: foreign parameters, one download per file, sound, updates"
node tests/web/site.test.js || status=1
echo "== the page in the browser's language, the address's, and the one chosen in the settings"
node tests/web/language.test.js || status=1
echo "== the interface inside the safe area, portrait and landscape"
node tests/web/insets.test.js || status=1
echo "== two builds of the same sources, byte for byte"
wait "$repro_pid" || status=1
cat "$repro_log"
exit "$status"
