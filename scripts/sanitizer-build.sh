#!/usr/bin/env bash
# The sanitizer build, shared by scripts/sanitize.sh (the tests) and scripts/fuzz.sh (the fuzz targets):
# clang 14 with AddressSanitizer and UndefinedBehaviorSanitizer, the libraries instrumented for
# libFuzzer's coverage, no benchmarks or desktop player, in build-asan/ (or $VANTAGE_ASAN_BUILD_DIR).
# Configures the folder when it is new (or was made by another compiler) and builds the targets given
# (default: all of them, tests and fuzz targets). $VANTAGE_JOBS limits the jobs (default: the cores).
#
#   bash scripts/sanitizer-build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VANTAGE_ASAN_BUILD_DIR:-build-asan}"
jobs="${VANTAGE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-14$' "$BUILD_DIR/CMakeCache.txt"; then
  echo "sanitizer build: $BUILD_DIR was configured with another compiler; configuring it afresh" >&2
  rm -rf "$BUILD_DIR"
fi
# zlib from Debian's source package of the version the desktop links, instrumented like the game's code
# (the fuzz targets reach its inflate), once into $BUILD_DIR/deps.
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# shellcheck source=scripts/deb-source.sh
. scripts/deb-source.sh
mkdir -p "$BUILD_DIR/deps"
deps="$(cd "$BUILD_DIR/deps" && pwd)"
if [ ! -f "$deps/lib/libz.a" ]; then
  enable_source_lines
  build_zlib "$deps" clang-14 llvm-ar-14 -O1 -gline-tables-only -fsanitize=fuzzer-no-link,address,undefined \
    -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer
fi
# -O1: the sanitizers' usual level, quicker to compile than -O2 and still far quicker to run than -O0.
FLAGS="-O1 -gline-tables-only -DNDEBUG"
if ! grep -qs "^VANTAGE_FUZZ_ZLIB:PATH=$deps\$" "$BUILD_DIR/CMakeCache.txt" ||
   ! grep -qsxF "CMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=$FLAGS" "$BUILD_DIR/CMakeCache.txt"; then
  # Tests are listed when ctest runs rather than right after each link, so that a slow sanitized
  # listing cannot break the build. The debug information is line tables only: a report's stack
  # still names function, file and line, and the build costs about a third less than with all of it.
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$FLAGS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$FLAGS" \
    -DVANTAGE_SANITIZE=ON -DVANTAGE_FUZZ=ON -DVANTAGE_BENCH=OFF -DVANTAGE_DESKTOP=OFF \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST -DVANTAGE_FUZZ_ZLIB="$deps"
fi
targets=()
[ "$#" -eq 0 ] || targets=(--target "$@")
cmake --build "$BUILD_DIR" -j "$jobs" "${targets[@]}"
