#!/usr/bin/env bash
# The site is reproducible: the same sources built a second time, from nothing, in another folder,
# give the same bytes, file for file (so a returning player downloads nothing after a deploy that
# changed nothing, and the service worker's version stays). Usage: bash tests/web/repro.sh [WEB_BUILD]
# (build-web by default, built by scripts/web.sh; its deps/ folder is reused, not rebuilt).
# With VANTAGE_WEB_CCACHE set (CI sets it for both builds) the second build's compiler calls whose
# sources, headers and flags are unchanged return the first build's objects; everything after them (the
# configure, the link, emscripten's optimiser and glue, the site's packing and hashes) runs afresh, and
# those are where a build folder's path, a time or an order of files would get in.
set -euo pipefail
cd "$(dirname "$0")/../.."
WEB="${1:-build-web}"
[ -f "$WEB/site/index.html" ] || { echo "web repro test: no site in $WEB (run bash scripts/web.sh first)" >&2; exit 1; }
# Beside the first build, so that a compiler cache (below) sees the same paths relative to each.
again="$(mktemp -d "${WEB%/}-again.XXXXXX")"
trap 'rm -rf "$again"' EXIT
mkdir -p "$again/deps"
# The same libraries (compiled once per machine), by copy: the second build owns its folder.
cp -r "$WEB/deps/lib" "$WEB/deps/include" "$again/deps/"
[ -z "${VANTAGE_WEB_CCACHE:-}" ] || CCACHE_DIR="$VANTAGE_WEB_CCACHE" CCACHE_CONFIGPATH="$VANTAGE_WEB_CCACHE/ccache.conf" ccache -z >/dev/null
# Only the page's game: the node runner is not part of the site.
VANTAGE_WEB_TARGETS=vantage-web VANTAGE_WEB_BUILD_DIR="$again" bash scripts/web.sh >"$again.log" 2>&1 ||
  { tail -n 30 "$again.log" >&2; rm -f "$again.log"; echo "FAIL: the second build failed" >&2; exit 1; }
if [ -n "${VANTAGE_WEB_CCACHE:-}" ]; then
  echo "the second build's compiler calls (ccache in $VANTAGE_WEB_CCACHE):"
  CCACHE_DIR="$VANTAGE_WEB_CCACHE" CCACHE_CONFIGPATH="$VANTAGE_WEB_CCACHE/ccache.conf" ccache -s | grep -E '^ *(Hits|Misses):' || true
fi
rm -f "$again.log"
if diff -r "$WEB/site" "$again/site" >/dev/null; then
  echo "ok: two builds of the same sources give the same site, byte for byte ($(ls "$WEB/site" | wc -l) files)"
else
  echo "FAIL: two builds of the same sources differ:" >&2
  diff -rq "$WEB/site" "$again/site" >&2 || true
  exit 1
fi
