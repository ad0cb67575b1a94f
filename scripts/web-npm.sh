#!/usr/bin/env bash
# puppeteer-core for the page's tests and screenshots, from npm, into build-web/npm/ (once). Major
# version 24: 25 needs a newer node than Debian's. It drives Debian's chromium: it downloads no browser.
set -euo pipefail
cd "$(dirname "$0")/.."
NPM_DIR="${VANTAGE_WEB_BUILD_DIR:-build-web}/npm"
if [ ! -f "$NPM_DIR/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$NPM_DIR"
  [ -f "$NPM_DIR/package.json" ] || echo '{"name":"vantage-web-tests","private":true}' >"$NPM_DIR/package.json"
  npm install --prefix "$NPM_DIR" --no-audit --no-fund --loglevel=error puppeteer-core@24
fi
