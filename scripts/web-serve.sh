#!/usr/bin/env bash
# Serves the site that scripts/web.sh built (build-web/site/) on 127.0.0.1 for a person to open; prints the
# address. Usage: bash scripts/web-serve.sh [PORT] (8080 by default; 0 picks a free port).
set -euo pipefail
cd "$(dirname "$0")/.."
SITE="${VANTAGE_WEB_BUILD_DIR:-build-web}/site"
if [ ! -f "$SITE/index.html" ]; then
  echo "web-serve: no site in $SITE: run bash scripts/web.sh first" >&2
  exit 1
fi
exec node app/web/serve.js "$SITE" "${1:-8080}"
