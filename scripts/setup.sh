#!/usr/bin/env bash
# Installs what the game needs to build, play and test on Debian 12. Safe to run again.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config python3
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libopenal-dev libvorbis-dev
  libstb-dev fonts-dejavu-core nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  espeak-ng)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
