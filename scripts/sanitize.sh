#!/usr/bin/env bash
# The whole default test run under AddressSanitizer and UndefinedBehaviorSanitizer, with leak checking.
# Builds into build-asan/ (or $VANTAGE_ASAN_BUILD_DIR) with scripts/sanitizer-build.sh (clang 14, the
# build the fuzz targets share; no benchmarks or desktop player) and runs every test that does not carry
# the label "slow" (with VANTAGE_SLOW=1: every test). Any sanitizer report fails the test it comes from.
# $VANTAGE_JOBS limits the build and test jobs (default: the number of cores). Extra arguments go to
# ctest (e.g. -L core).
set -euo pipefail
cd "$(dirname "$0")/.."
VANTAGE_SANITIZE=1 bash scripts/setup.sh
BUILD_DIR="${VANTAGE_ASAN_BUILD_DIR:-build-asan}"
jobs="${VANTAGE_JOBS:-$(nproc 2>/dev/null || echo 2)}"

bash scripts/sanitizer-build.sh

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exclude=(-LE slow)
[ "${VANTAGE_SLOW:-0}" = 1 ] && exclude=()
# The desktop player is not part of this build, so its own tests (Desktop.*, Desktop/*) cannot run here.
exclude+=(-E '^Desktop[./]')
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "${exclude[@]}" --timeout 1800 "$@"
