#!/usr/bin/env bash
# What the web build and its tests need besides scripts/setup.sh: Debian's emscripten, the source lines
# for `apt-get source` (the main suite: the security suite's source pool is not served), dpkg-dev and tcl
# to unpack and amalgamate SQLite, chromium for the browser tests, and ccache (a second build of the same
# sources can take the first one's objects, see scripts/web.sh). Skips what is there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "web-setup: need root or sudo" >&2; exit 1
  fi
fi
updated=0
# shellcheck source=scripts/deb-source.sh
. "$(dirname "$0")/deb-source.sh"
enable_source_lines
PACKAGES=(emscripten dpkg-dev tcl build-essential chromium nodejs npm ccache)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm may come from elsewhere than Debian's packages: what matters is that they run.
filtered=()
for p in "${missing[@]}"; do
  if { [ "$p" = nodejs ] && command -v node >/dev/null; } || { [ "$p" = npm ] && command -v npm >/dev/null; }; then
    continue
  fi
  filtered+=("$p")
done
if [ ${#filtered[@]} -gt 0 ]; then
  echo "web-setup: installing ${filtered[*]}"
  [ "$updated" = 1 ] || $SUDO apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${filtered[@]}"
fi
