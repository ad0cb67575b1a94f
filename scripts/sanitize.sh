#!/usr/bin/env bash
# The whole default test run under AddressSanitizer and UndefinedBehaviorSanitizer, with leak checking.
# Builds into build-asan/ (or $VANTAGE_ASAN_BUILD_DIR) without benchmarks or the desktop player and
# runs every test that does not carry the label "slow" (with VANTAGE_SLOW=1: every test). Any sanitizer
# report fails the test it comes from. $VANTAGE_JOBS limits the build and test jobs (default: the number of cores). Extra arguments
# go to ctest (e.g. -L core).
set -euo pipefail
cd "$(dirname "$0")/.."
VANTAGE_SANITIZE=1 bash scripts/setup.sh
BUILD_DIR="${VANTAGE_ASAN_BUILD_DIR:-build-asan}"
jobs="${VANTAGE_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Tests are listed when ctest runs rather than right after each link, so that a slow sanitized
# listing cannot break the build. The debug information is line tables only (-g1): a report's stack
# still names function, file and line, and the build costs about a third less than with all of it.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTAGE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DVANTAGE_BENCH=OFF -DVANTAGE_DESKTOP=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$BUILD_DIR" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exclude=(-LE slow)
[ "${VANTAGE_SLOW:-0}" = 1 ] && exclude=()
# The desktop player is not part of this build, so its own tests (Desktop.*) cannot run here.
exclude+=(-E '^Desktop\.')
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "${exclude[@]}" --timeout 1800 "$@"
