#!/usr/bin/env bash
# After scripts/web.sh: screenshots of the phone-sized page (start screen, mid-level, level complete)
# into build-web/shots/, and the figures of the web build in one run: what a first visit downloads
# (gzip), the page's frames per second under chromium's software renderer, and thirty levels of the
# headless runner under node against the native runner. All of it also goes to build-web/figures.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
WEB_DIR="${VANTAGE_WEB_BUILD_DIR:-build-web}"
NATIVE_DIR="${VANTAGE_BUILD_DIR:-build}"
[ -f "$WEB_DIR/site/index.html" ] || { echo "web-figures: run bash scripts/web.sh first" >&2; exit 1; }
if [ ! -x "$NATIVE_DIR/app/vantage" ]; then
  cmake -S . -B "$NATIVE_DIR" -G Ninja >/dev/null
  cmake --build "$NATIVE_DIR" -j "${VANTAGE_JOBS:-4}" --target vantage
fi
bash scripts/web-npm.sh
{
  cat "$WEB_DIR/site-sizes.txt"
  node bench/web/page.js "$WEB_DIR/shots"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  run=(--headless --autoplay --levels 30 --quiet)
  t0=$(date +%s.%N)
  "$NATIVE_DIR/app/vantage" "${run[@]}" --data-dir "$tmp/native" >/dev/null
  t1=$(date +%s.%N)
  node --no-experimental-fetch "$WEB_DIR/app/vantage.js" "${run[@]}" --data-dir "$tmp/web" >/dev/null
  t2=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
    printf "--levels 30 headless: native %.2f s, node (WebAssembly) %.2f s, node / native %.2f\n", b - a, c - b, (c - b) / (b - a) }'
} | tee "$WEB_DIR/figures.txt"
