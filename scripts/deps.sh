#!/usr/bin/env bash
# Installs the Debian packages Yarrow needs, only those that are missing.
# Safe to run again and again; does nothing when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev pkg-config python3
  libsdl2-dev libx11-dev libfluidsynth-dev timgm6mb-soundfont libmpg123-dev
  zlib1g-dev libpng-dev libfreetype-dev libuchardet-dev libarchive-dev
  xfonts-shinonome xfonts-base xfonts-efont-unicode xfonts-wqy
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool imagemagick xauth
  desktop-file-utils appstream lintian man-db dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
