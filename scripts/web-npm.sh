#!/usr/bin/env bash
# From npm, into build-web/npm/ (once): puppeteer-core for the page's tests and screenshots (major
# version 24: 25 needs a newer node than Debian's; it drives Debian's chromium and downloads no
# browser), and Lighthouse 11 for the page's scores in scripts/web-figures.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
NPM_DIR="${VANTAGE_WEB_BUILD_DIR:-build-web}/npm"
need=()
[ -f "$NPM_DIR/node_modules/puppeteer-core/package.json" ] || need+=(puppeteer-core@24)
[ -f "$NPM_DIR/node_modules/lighthouse/package.json" ] || need+=(lighthouse@11)
if [ ${#need[@]} -gt 0 ]; then
  mkdir -p "$NPM_DIR"
  [ -f "$NPM_DIR/package.json" ] || echo '{"name":"vantage-web-tests","private":true}' >"$NPM_DIR/package.json"
  npm install --prefix "$NPM_DIR" --no-audit --no-fund --loglevel=error "${need[@]}"
fi
