#!/usr/bin/env bash
# Builds one libFuzzer target and runs it for a given time:
#
#   bash scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET is one of: data_file options json bucket_record compression wav, or all: the six are built at
# once and run side by side, each for SECONDS, with their output in build-asan/logs/TARGET.log (the
# exit code is non-zero when any fails, and the failing ones are named). The targets live in the
# sanitizer build (scripts/sanitizer-build.sh: clang 14, AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checking; build-asan/ or $VANTAGE_ASAN_BUILD_DIR), which the sanitized tests share. The
# corpus grows in build-asan/corpus/TARGET, seeded from our own files (assets/, tests/fixtures/,
# fuzz/seeds/). Findings are written to build-asan/findings/TARGET/; the exit code is non-zero when the
# fuzzer found a crash, a hang, a leak or undefined behaviour. $VANTAGE_JOBS limits the build jobs
# (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
TARGETS="data_file options json bucket_record compression wav"
if [ "$#" -lt 2 ] || ! [[ " $TARGETS all " == *" $1 "* ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]; TARGET: ${TARGETS// /, } or all" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2

# A run of all sets up and builds once, then starts one run per target with VANTAGE_FUZZ_BUILT=1.
[ "${VANTAGE_FUZZ_BUILT:-0}" = 1 ] || VANTAGE_FUZZ=1 bash scripts/setup.sh
BUILD_DIR="${VANTAGE_ASAN_BUILD_DIR:-build-asan}"
if [ "$target" = all ]; then
  # shellcheck disable=SC2086 # one word per target
  bash scripts/sanitizer-build.sh $(printf 'fuzz_%s ' $TARGETS)
  mkdir -p "$BUILD_DIR/logs"
  declare -A target_of
  for t in $TARGETS; do
    VANTAGE_FUZZ_BUILT=1 bash scripts/fuzz.sh "$t" "$seconds" "$@" >"$BUILD_DIR/logs/$t.log" 2>&1 &
    target_of[$!]=$t
  done
  failed=()
  for _ in $TARGETS; do
    status=0
    wait -n -p done_pid "${!target_of[@]}" || status=$?
    t=${target_of[$done_pid]}
    unset "target_of[$done_pid]"
    if [ "$status" -eq 0 ]; then echo "fuzz: $t: nothing found in $seconds s"; else
      echo "fuzz: $t FAILED (exit $status); the end of $BUILD_DIR/logs/$t.log:" >&2
      tail -n 40 "$BUILD_DIR/logs/$t.log" >&2
      failed+=("$t")
    fi
  done
  [ ${#failed[@]} -eq 0 ] || { echo "fuzz: FAILED: ${failed[*]}" >&2; exit 1; }
  exit 0
fi
[ "${VANTAGE_FUZZ_BUILT:-0}" = 1 ] || bash scripts/sanitizer-build.sh "fuzz_$target"

# Seeds: our own files, in the form each target reads.
seeds="$BUILD_DIR/seeds/$target"
rm -rf "$seeds"
mkdir -p "$seeds"
data_files() { find assets tests/fixtures -type f \( -name '*.scene.json' -o -name '*.prefab.json' \); }
json_files() { find assets tests/fixtures -type f -name '*.json'; }
# A bucket record as the store writes it: the table packed with gzip and Base64.
record() { printf '{"version":"0.0.1.0", "compressed":true, "data":"%s"}' "$(printf '%s' "$1" | gzip -c | base64 -w0)"; }
tables=('{"MUSIC_ENABLED":1, "SFX_ENABLED":0}' '{"stats_boot_count":3, "stats_install_time":"1700000000000", "x":1.5}'
        '{"vendor_id":"a\u00e9\ud83d\ude00\"b", "n":null, "t":true, "l":[1, 2147483648, 123456789012]}' '{}')
case "$target" in
  data_file) i=0; while read -r f; do cp "$f" "$seeds/$((i++)).json"; done < <(data_files) ;;
  options) cp fuzz/seeds/options/* "$seeds/" ;;
  json | bucket_record)
    i=0
    for t in "${tables[@]}"; do
      printf '%s' "$t" > "$seeds/table$i"; record "$t" > "$seeds/record$i"; i=$((i + 1))
    done
    if [ "$target" = json ]; then i=0; while read -r f; do cp "$f" "$seeds/$((i++)).json"; done < <(json_files); fi ;;
  compression)
    i=0
    for t in "${tables[@]}"; do
      { printf '\000'; printf '%s' "$t" | gzip -c | base64 -w0; } > "$seeds/b64_$i"
      { printf '\001'; printf '%s' "$t" | gzip -c; } > "$seeds/gz_$i"
      { printf '\002'; printf '%s' "$t"; } > "$seeds/raw_$i"
      i=$((i + 1))
    done ;;
  wav) find assets/audio tests/fixtures/audio -name '*.wav' -size -8k -exec cp {} "$seeds/" \; ;;
esac

corpus="$BUILD_DIR/corpus/$target"
findings="$BUILD_DIR/findings/$target"
mkdir -p "$corpus" "$findings"
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec "$BUILD_DIR/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" "$seeds"
