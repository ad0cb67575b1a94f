# Debian's source packages of the C libraries the game links, for the builds that compile them
# themselves (the web build to WebAssembly, the fuzz build instrumented). Sourced, not run.

# Adds the main suite's source lines for `apt-get source` when none are there (the security suite's
# source pool is not served). $SUDO is the prefix for root; sets `updated=1` after an apt-get update.
enable_source_lines() {
  local src=/etc/apt/sources.list.d/vantage-src.sources
  if ! grep -rqs "^Types:.*deb-src\|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "deb-source: enabling Debian source packages ($src)"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
      $SUDO tee "$src" >/dev/null
    $SUDO apt-get update -q >/dev/null
    updated=1
  fi
}

# The source package of the version the desktop build links (the -dev package's source version), else
# the main suite's, unpacked into ./tree.
fetch_source() { # SOURCE_PACKAGE DEV_PACKAGE
  local version
  version="$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)"
  if [ -z "$version" ] || ! apt-get source -q --download-only "$1=$version" >/dev/null 2>&1; then
    echo "deb-source: $1 $version is not offered as source; taking $1/bookworm" >&2
    apt-get source -q --download-only "$1/bookworm" >/dev/null
  fi
  dpkg-source -x ./*.dsc tree >/dev/null
}

# zlib from its source package into OUT/lib/libz.a and OUT/include, compiled by CC with the flags
# given, archived by AR. Skipped when OUT/lib/libz.a is there.
build_zlib() { # OUT CC AR FLAGS...
  local out="$1" cc="$2" ar="$3"
  shift 3
  [ -f "$out/lib/libz.a" ] && return 0
  echo "deb-source: zlib from Debian's source package ($cc)"
  mkdir -p "$out/include" "$out/lib"
  rm -rf "$out/src/zlib" && mkdir -p "$out/src/zlib"
  (cd "$out/src/zlib" && fetch_source zlib zlib1g-dev)
  local src="$out/src/zlib/tree" objs=() f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    "$cc" "$@" -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$src/$f.c" -o "$out/src/zlib/$f.o"
    objs+=("$out/src/zlib/$f.o")
  done
  "$ar" rcs "$out/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$out/include/"
}
