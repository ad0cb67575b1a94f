#!/usr/bin/env bash
# The web build's C libraries, compiled to WebAssembly from Debian's own source packages of the versions
# the desktop build links (zlib and SQLite), once: the results stay in build-web/deps/ and later runs
# reuse them. Needs the packages of scripts/web-setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${VANTAGE_WEB_BUILD_DIR:-build-web}/deps"
mkdir -p "$OUT/src" "$OUT/include" "$OUT/lib"
OUT="$(cd "$OUT" && pwd)"
export NODE_PATH=/usr/share/nodejs # emscripten's JavaScript helpers
OPT=(-O2)

# shellcheck source=scripts/deb-source.sh
. scripts/deb-source.sh

build_zlib "$OUT" emcc emar "${OPT[@]}"

if [ ! -f "$OUT/lib/libsqlite3.a" ]; then
  echo "web-deps: SQLite from Debian's source package (amalgamation made with tcl)"
  rm -rf "$OUT/src/sqlite3" && mkdir -p "$OUT/src/sqlite3"
  (cd "$OUT/src/sqlite3" && fetch_source sqlite3 libsqlite3-dev)
  src="$OUT/src/sqlite3/tree"
  mkdir -p "$OUT/src/sqlite3/amalgamation"
  (cd "$OUT/src/sqlite3/amalgamation" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  # One thread (no pthreads in this build), no extension loading; the store needs nothing else.
  emcc "${OPT[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$OUT/src/sqlite3/amalgamation/sqlite3.c" -o "$OUT/src/sqlite3/sqlite3.o"
  emar rcs "$OUT/lib/libsqlite3.a" "$OUT/src/sqlite3/sqlite3.o"
  cp "$OUT/src/sqlite3/amalgamation/sqlite3.h" "$OUT/include/"
fi
echo "web-deps: $OUT"
ln -sfn /usr/include/nlohmann "$OUT/include/nlohmann"
