#!/usr/bin/env bash
# Installs the Debian packages needed to build Fenwolde and run its tests.
# Does nothing when every package is already present.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config
  # libraries
  libpoppler-private-dev qt6-base-dev libjpeg-dev libpng-dev zlib1g-dev libtiff-dev
  libopenjp2-7-dev libgif-dev libfreetype-dev libfontconfig-dev libsodium-dev
  libgtest-dev libgmock-dev fonts-dejavu-core
  # a face with Japanese, for watermarks in scripts the chosen face lacks
  fonts-droid-fallback
  # independent readers and makers of test files
  poppler-utils qpdf imagemagick libtiff-tools libopenjp2-tools giflib-tools
  libwmf-bin fonts-urw-base35 emf2svg xvfb xauth netpbm
  # fuzz targets (clang's libFuzzer runtime is only a recommendation of clang) and the
  # hostile-input tools
  clang libclang-rt-14-dev python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
