#!/usr/bin/env bash
# Installs the Debian packages the build, the content tools and the tests need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang lld
  zlib1g-dev libminizip-dev libpng-dev libjpeg-dev
  libogg-dev libvorbis-dev libtheora-dev
  libtinyxml-dev libmbedtls-dev libboost-dev libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core
)
# Only the tests need these (zip-made packages, ImageMagick-made images, a virtual X server,
# the X client library that asks the program's window to close and the X test extension's
# library that clicks in it).
TEST_PACKAGES=(zip unzip xvfb xauth imagemagick libx11-dev libxtst-dev)

# Only the renderer benchmark needs this: pixman is its yardstick, never linked into the engine.
BENCH_PACKAGES=(libpixman-1-dev)

want=("${PACKAGES[@]}")
if [ "${1:-}" = "--tests" ]; then want+=("${TEST_PACKAGES[@]}"); fi
if [ "${1:-}" = "--bench" ]; then want+=("${BENCH_PACKAGES[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
