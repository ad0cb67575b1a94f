#!/usr/bin/env bash
# Fresh machine to green: installs what is missing, builds, runs every test of the default run
# (slow suites carry the label "slow" and run only with VANTAGE_SLOW=1). Extra arguments go to ctest
# (e.g. -L slow).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${VANTAGE_BUILD_DIR:-build}"
jobs=$(nproc 2>/dev/null || echo 2)
exclude=(-LE slow)
[ "${VANTAGE_SLOW:-0}" = 1 ] && exclude=()
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "${exclude[@]}" "$@"
