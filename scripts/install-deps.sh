#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian 12 packages. Safe to run again:
# it installs only what is missing. With --windows it adds what the Windows build needs: the
# MinGW-w64 cross compiler, the tools that cross-build the libraries from Debian's source packages
# (whose source lists it enables), and Wine to run the Windows programs.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git
  # the game kit
  libsdl2-dev libgl-dev libgl1-mesa-dev libepoxy-dev libpng-dev zlib1g-dev libjpeg-dev
  libogg-dev libvorbis-dev libfreetype-dev libcurl4-openssl-dev libx11-dev libasound2-dev
  # the score server (and the PostgreSQL cluster its tests start)
  libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev libseccomp-dev postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-xserver-utils libgl1-mesa-dri x11-utils python3 fonts-dejavu-core imagemagick ccache
  # the score server benchmark's load generator and static-file baseline
  wrk nginx-light
  # the Debian packages: building them and checking them and their desktop, AppStream and systemd files
  dpkg-dev lintian desktop-file-utils appstream systemd
  # the Orbel reference and guide (HTML)
  doxygen
  # the fuzz targets (clang 16: the first Debian clang with all the C++20 the tree uses)
  clang-16 libclang-rt-16-dev
)
windows=0
if [ "${1:-}" = --windows ]; then
  windows=1
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    libz-mingw-w64-dev dpkg-dev meson ninja-build nasm wine wine64 nsis)
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# apt-get source needs deb-src entries beside Debian's deb entries.
source_lists=/etc/apt/sources.list.d/quorvane-src
need_update=0
if [ $windows -eq 1 ] && ! grep -rqs '^\(Types: \)\?deb-src' /etc/apt/sources.list /etc/apt/sources.list.d; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$source_lists.sources" >/dev/null
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list | $sudo tee "$source_lists.list" >/dev/null
  fi
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ $need_update -eq 1 ] && $sudo apt-get update -qq
  exit 0
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
