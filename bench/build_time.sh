#!/usr/bin/env bash
# The CPU a clean build costs: configures SOURCE_TREE (default: this one) afresh in a new folder the way
# scripts/build.sh does (Ninja, the default build type), with ccache off, builds the default targets with
# $VANTAGE_JOBS jobs (default 4) and prints "user sys wall" in seconds for the build step. Extra arguments
# go to CMake. Give figures as a ratio against another tree built in the same session, interleaved:
#
#   bash bench/build_time.sh /path/to/other/tree; bash bench/build_time.sh; ...
set -euo pipefail
tree="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
[ "$#" -eq 0 ] || shift
dir="$(mktemp -d "${TMPDIR:-/tmp}/build-time.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
export CCACHE_DISABLE=1
cmake -S "$tree" -B "$dir" -G Ninja "$@" >"$dir.configure.log"
rm -f "$dir.configure.log"
TIMEFORMAT="%U %S %R"
{ time cmake --build "$dir" -j "${VANTAGE_JOBS:-4}" >"$dir/build.log" 2>&1 || { tail -30 "$dir/build.log" >&2; exit 1; }; } 2>"$dir/time"
read -r user sys wall <"$dir/time"
printf '%s user %s sys %s wall %s cpu %.0f\n' "$tree" "$user" "$sys" "$wall" "$(echo "$user + $sys" | bc)"
if [ -n "${VANTAGE_KEEP_NINJA_LOG:-}" ]; then cp "$dir/.ninja_log" "$VANTAGE_KEEP_NINJA_LOG"; fi
