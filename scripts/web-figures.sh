#!/usr/bin/env bash
# After scripts/web.sh: screenshots of the phone-sized page (start screen, mid-level, level complete)
# into build-web/shots/, and the figures of the web build in one run: what a first visit downloads
# (the site's files, and the bytes on the wire), the page's frame times at 390 x 844 and 3 device
# pixels per CSS pixel under chromium's software renderer, Lighthouse 11's scores, and thirty levels of
# the headless runner under node against the native runner, phase by phase. All of it also goes to
# build-web/figures.txt.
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
  # Three rounds, native and node interleaved (a shared machine's load hits both alike); the same
  # thirty levels, the same events.
  run=(--headless --autoplay --levels 30 --events)
  ratios=()
  for round in 1 2 3; do
    t0=$(date +%s.%N)
    "$NATIVE_DIR/app/vantage" "${run[@]}" --data-dir "$tmp/native$round" >"$tmp/native$round.events"
    t1=$(date +%s.%N)
    node --no-experimental-fetch "$WEB_DIR/app/vantage.js" "${run[@]}" --data-dir "$tmp/web$round" >"$tmp/web$round.events"
    t2=$(date +%s.%N)
    same=$(cmp -s "$tmp/native$round.events" "$tmp/web$round.events" && echo "the same events" || echo "EVENTS DIFFER")
    ratios+=("$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "%.2f", (c - b) / (b - a) }')")
    awk -v a="$t0" -v b="$t1" -v c="$t2" -v r="$round" -v s="$same" 'BEGIN {
      printf "--levels 30 headless, round %d: native %.2f s, node (WebAssembly) %.2f s, node / native %.2f, %s\n", r, b - a, c - b, (c - b) / (b - a), s }'
  done
  printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "node / native, median of three interleaved rounds: %.2f\n", v[2] }'
  # Where node's time goes against native's: node's start, the compilation, the game's start, the levels.
  node bench/web/node-phases.js "$NATIVE_DIR" "$WEB_DIR" 3
} | tee "$WEB_DIR/figures.txt"
