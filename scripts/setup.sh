#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop player need. Packages that are
# already installed are skipped; nothing is installed when everything is there. Works as root or
# through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  lld                 # the linker the build takes when it is there: links in a fraction of the time
  zlib1g-dev          # gzip of saved bucket records
  libsqlite3-dev      # the preference store's database
  nlohmann-json3-dev  # scene, template and asset files
  libgtest-dev libgmock-dev libbenchmark-dev   # tests and benchmarks
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libgl-dev libgles-dev libpng-dev   # desktop player
  xvfb libgl1-mesa-dri xauth   # screenshots and the desktop player without a display
  dpkg-dev desktop-file-utils   # the Debian package: its Depends (dpkg-shlibdeps), its desktop entry
  python3             # the sound and icon makers (tools/)
)
if [ "${VANTAGE_SANITIZE:-0}" = 1 ] || [ "${VANTAGE_FUZZ:-0}" = 1 ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
