#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian 12 packages. Safe to run again:
# it installs only what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git
  # the game kit
  libsdl2-dev libgl-dev libgl1-mesa-dev libepoxy-dev libpng-dev zlib1g-dev libjpeg-dev
  libogg-dev libvorbis-dev libfreetype-dev libcurl4-openssl-dev libx11-dev libasound2-dev
  # the score server (and the PostgreSQL cluster its tests start)
  libcpp-httplib-dev libsqlite3-dev libevent-dev libpq-dev postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-xserver-utils libgl1-mesa-dri x11-utils python3 fonts-dejavu-core imagemagick ccache
  # the score server benchmark's load generator and static-file baseline
  wrk nginx-light
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
