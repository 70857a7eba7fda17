#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config mold clang libclang-rt-14-dev clang-format python3 git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libgl-dev libgl1-mesa-dri libegl-mesa0 libegl-dev libglx-mesa0 mesa-utils xvfb xauth libxtst-dev
  zlib1g-dev libjpeg62-turbo-dev locales
  liblua5.1-0-dev libboost-context-dev
  libopenal-dev libalut-dev libvorbis-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcal3d12-dev
  imagemagick vorbis-tools sox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
