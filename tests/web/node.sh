#!/usr/bin/env bash
# The WebAssembly build of the headless runner under node against the native build: thirty levels of
# autoplay print exactly the same event stream, and a data folder written by either reads the same in
# the other. Usage: bash tests/web/node.sh [NATIVE_BUILD] [WEB_BUILD] (build and build-web by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
NATIVE="${1:-build}/app/vantage"
WEB="${2:-build-web}/app/vantage.js"
for f in "$NATIVE" "$WEB"; do
  [ -f "$f" ] || { echo "web node test: $f is missing (build it first)" >&2; exit 1; }
done
web() { node --no-experimental-fetch "$WEB" "$@"; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
RUN=(--headless --autoplay --levels 30 --events)

"$NATIVE" "${RUN[@]}" --data-dir "$tmp/native" >"$tmp/native.events"
web "${RUN[@]}" --data-dir "$tmp/web" >"$tmp/web.events"
levels="$(grep -c '"event":"LevelComplete"' "$tmp/native.events" || true)"
if [ "$levels" -lt 30 ]; then
  echo "FAIL: the native run completed $levels levels, not 30" >&2
  fail=1
fi
if ! cmp -s "$tmp/native.events" "$tmp/web.events"; then
  echo "FAIL: the WebAssembly build's event stream differs from the native build's:" >&2
  diff "$tmp/native.events" "$tmp/web.events" | head -n 20 >&2
  fail=1
else
  echo "ok: the same $(wc -l <"$tmp/native.events") events from both builds ($levels levels)"
fi

# Each build reads the other's data folder: the same store, and the next run goes on from the same level.
for pair in "native web" "web native"; do
  set -- $pair
  writer="$1" reader="$2"
  if [ "$reader" = web ]; then read_prefs() { web --dump-prefs --data-dir "$1"; }; else
    read_prefs() { "$NATIVE" --dump-prefs --data-dir "$1"; }; fi
  if [ "$writer" = web ]; then write_prefs() { web --dump-prefs --data-dir "$1"; }; else
    write_prefs() { "$NATIVE" --dump-prefs --data-dir "$1"; }; fi
  write_prefs "$tmp/$writer" >"$tmp/$writer.by-$writer.json"
  read_prefs "$tmp/$writer" >"$tmp/$writer.by-$reader.json"
  if ! grep -q '"CurrentLevel"' "$tmp/$writer.by-$writer.json"; then
    echo "FAIL: the $writer build's store holds no CurrentLevel" >&2
    fail=1
  elif ! cmp -s "$tmp/$writer.by-$writer.json" "$tmp/$writer.by-$reader.json"; then
    echo "FAIL: the $reader build reads the $writer build's data folder differently:" >&2
    diff "$tmp/$writer.by-$writer.json" "$tmp/$writer.by-$reader.json" | head -n 10 >&2
    fail=1
  else
    echo "ok: the $reader build reads the $writer build's data folder as it does"
  fi
done
# And plays on from there: one more level from the other build's folder, the same events.
"$NATIVE" --headless --autoplay --levels 1 --events --data-dir "$tmp/web" >"$tmp/native.after-web"
web --headless --autoplay --levels 1 --events --data-dir "$tmp/native" >"$tmp/web.after-native"
if ! cmp -s "$tmp/native.after-web" "$tmp/web.after-native" || ! grep -q '"level":30' "$tmp/web.after-native"; then
  echo "FAIL: a level played on from the other build's folder differs (or is not level 31):" >&2
  diff "$tmp/native.after-web" "$tmp/web.after-native" | head -n 10 >&2
  fail=1
else
  echo "ok: each build plays on from the other's folder at level 31, the same events"
fi
# Progress reaches the disk as the native build's does: the store's syncs are made, not skipped.
printf '%s\n' "const fs = require('fs');" "let syncs = 0;" \
  "for (const name of ['fsyncSync', 'fdatasyncSync']) {" \
  "  const made = fs[name];" \
  "  fs[name] = function (...args) { syncs++; return made.apply(this, args); };" "}" \
  "process.on('exit', () => fs.writeFileSync(process.env.VANTAGE_SYNCS, String(syncs)));" >"$tmp/count-syncs.js"
VANTAGE_SYNCS="$tmp/syncs" node --no-experimental-fetch -r "$tmp/count-syncs.js" "$WEB" --headless --autoplay \
  --levels 1 --data-dir "$tmp/synced" >/dev/null
syncs="$(cat "$tmp/syncs")"
if [ "$syncs" -lt 1 ]; then
  echo "FAIL: the WebAssembly runner completed a level without syncing its store to the disk" >&2
  fail=1
else
  echo "ok: the WebAssembly runner syncs its store to the disk ($syncs syncs in one level)"
fi
exit "$fail"
