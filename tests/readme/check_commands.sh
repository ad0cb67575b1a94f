#!/usr/bin/env bash
# Every command that the README shows is run somewhere: by a test of the default run or by .ci/run.
#
#   bash tests/readme/check_commands.sh README RUNNER...
#   bash tests/readme/check_commands.sh --self-test
#
# A command is a line of a code block (indented by four spaces or fenced), or an inline code span that
# starts like one (a program under build*/{app,tools,bench,fuzz}/, bash, python3, cmake, cpack, ctest,
# ninja, sudo, apt, apt-get, dpkg, dpkg-deb, xvfb-run, clang-format, vantage* with arguments, optionally
# after VAR=value), with any trailing "# comment" dropped. A runner file marks what it runs with a line
#
#   # readme: <the command exactly as the README shows it>
#
# followed by the line(s) that run it (placeholders such as DIR or TARGET filled in). The check fails
# when a README command has no such mark, when a mark names no README command, or when a mark is not
# followed by a command.
set -euo pipefail

extract() {
  awk '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    function emit(s) {
      sub(/[ \t]+#.*$/, "", s)
      s = trim(s)
      gsub(/[ \t]+/, " ", s)
      if (s != "") print s
    }
    function command_like(s) {
      while (s ~ /^[A-Z_][A-Z0-9_]*=[^ ]* /) sub(/^[A-Z_][A-Z0-9_]*=[^ ]* /, "", s)
      if (s ~ /^build[^\/ ]*\/(app|tools|bench|fuzz)\/[^ ]*[^\/ ]( |$)/) return 1
      if (s ~ /^(bash|python3|cmake|cpack|ctest|ninja|sudo|apt|apt-get|dpkg|dpkg-deb|xvfb-run|clang-format) /) return 1
      if (s ~ /^vantage[a-z-]* [^ ]/) return 1
      return 0
    }
    /^```/ { fenced = !fenced; next }
    fenced { emit($0); next }
    /^    [^ *-]/ && prev_blank_or_code { emit($0); code = 1; prev_blank_or_code = 1; next }
    {
      code = 0
      prev_blank_or_code = ($0 ~ /^[ \t]*$/)
      line = $0
      while (match(line, /`[^`]+`/)) {
        span = substr(line, RSTART + 1, RLENGTH - 2)
        line = substr(line, RSTART + RLENGTH)
        if (command_like(span)) emit(span)
      }
    }
  ' "$1" | sort -u
}

marks() {
  for runner in "$@"; do
    awk -v file="$runner" '
      pending && /^[ \t]*# readme: / { print_mark(); next }
      pending && /^[ \t]*(#|$)/ { print "BAD " file ": \"" mark "\" is not followed by the command that runs it"; pending = 0; next }
      pending { pending = 0 }
      /^[ \t]*# readme: / { line = $0; sub(/^[ \t]*# readme: /, "", line); gsub(/[ \t]+/, " ", line); sub(/ $/, "", line); print "MARK " line; mark = line; pending = 1 }
      function print_mark() { line = $0; sub(/^[ \t]*# readme: /, "", line); gsub(/[ \t]+/, " ", line); sub(/ $/, "", line); print "MARK " line; mark = line; pending = 1 }
      END { if (pending) print "BAD " file ": \"" mark "\" is not followed by the command that runs it" }
    ' "$runner"
  done
}

check() {
  local readme="$1"
  shift
  local commands marked problems=0
  commands="$(extract "$readme")"
  local all_marks
  all_marks="$(marks "$@")"
  marked="$(printf '%s\n' "$all_marks" | sed -n 's/^MARK //p' | sort -u)"
  while IFS= read -r bad; do
    [ -n "$bad" ] || continue
    echo "check_commands: ${bad#BAD }" >&2
    problems=$((problems + 1))
  done < <(printf '%s\n' "$all_marks" | grep '^BAD ' || true)
  while IFS= read -r cmd; do
    [ -n "$cmd" ] || continue
    if ! grep -qxF -- "$cmd" <<<"$marked"; then
      echo "check_commands: the README shows \"$cmd\", but no test or .ci/run runs it (mark it with \"# readme: $cmd\" in one of: $*)" >&2
      problems=$((problems + 1))
    fi
  done <<<"$commands"
  while IFS= read -r mark; do
    [ -n "$mark" ] || continue
    if ! grep -qxF -- "$mark" <<<"$commands"; then
      echo "check_commands: \"# readme: $mark\" names no command of the README (the README changed?)" >&2
      problems=$((problems + 1))
    fi
  done <<<"$marked"
  local count
  count=$(grep -c . <<<"$commands" || true)
  if [ "$problems" -gt 0 ]; then
    echo "check_commands: $problems problem(s) with the $count README commands" >&2
    return 1
  fi
  echo "check_commands: each of the $count README commands is run"
}

if [ "${1:-}" = "--self-test" ]; then
  # The check itself: a README command that nothing runs, and a mark that names no command, both fail.
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  printf 'Intro `build/app/vantage --help` and `vantage`.\n\n    bash scripts/test.sh   # the tests\n\n```\ncmake --install build --prefix DIR\n```\n' >"$scratch/README.md"
  printf '# readme: build/app/vantage --help\nrun a\n# readme: bash scripts/test.sh\nrun b\n# readme: cmake --install build --prefix DIR\nrun c\n' >"$scratch/all"
  head -4 "$scratch/all" >"$scratch/missing"
  { cat "$scratch/all"; printf '# readme: bash scripts/gone.sh\nrun d\n'; } >"$scratch/stale"
  printf '# readme: build/app/vantage --help\n\n# readme: bash scripts/test.sh\nrun b\n# readme: cmake --install build --prefix DIR\nrun c\n' >"$scratch/unrun"
  check "$scratch/README.md" "$scratch/all" >/dev/null
  for bad in missing stale unrun; do
    if check "$scratch/README.md" "$scratch/$bad" >/dev/null 2>&1; then
      echo "check_commands: the self-test's \"$bad\" runner passed" >&2
      exit 1
    fi
  done
  echo "check_commands: self-test passed"
  exit 0
fi

if [ "$#" -lt 2 ]; then
  echo "usage: check_commands.sh README RUNNER... | --self-test" >&2
  exit 2
fi
check "$@"
