#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links (static, for MinGW-w64) from Debian's own
# source packages into a prefix outside the work tree, and prints that prefix. The prefix is keyed
# by the source and toolchain versions, so a second run, or another clone, reuses it.
# QUORVANE_MINGW_CACHE moves the cache (default ~/.cache/quorvane/mingw).
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --windows >&2

# Raise when the way the libraries are built below changes, so the next run builds a new prefix.
recipe=2
sources=(libsdl2 libpng1.6 libjpeg-turbo libogg libvorbis freetype curl libepoxy)
# The versions apt knows of a source package, newest first.
source_versions() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ {print $2}' | sort -uVr
}
cache=${QUORVANE_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane/mingw}
versions=$(
  for s in "${sources[@]}"; do echo "$s $(source_versions "$s" | tr '\n' ' ')"; done
  dpkg-query -W g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  echo "recipe $recipe"
)
prefix="$cache/$(sha256sum <<<"$versions" | cut -c1-16)"
if [ -e "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work"
mkdir -p "$prefix" "$work"
jobs=$(nproc)
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DQUORVANE_MINGW_PREFIX="$prefix")

# Unpacks a Debian source package (its patches applied) under $work and prints its folder.
fetch() {
  local dir="$work/$1"
  if [ ! -d "$dir" ]; then
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    # The newest version whose files the mirror still serves (an update may have moved on).
    local version
    for version in $(source_versions "$1"); do
      (cd "$dir.tmp" && apt-get source -qq "$1=$version" >&2) && break
      rm -rf "${dir:?}.tmp"/*
    done
    # Failing that, the upstream tarball alone, which apt checks against the signed .dsc, when the
    # mirror has lost only Debian's packaging of it.
    if [ -z "$(ls -A "$dir.tmp")" ]; then
      (cd "$dir.tmp" && { apt-get source -qq --download-only "$1" >&2 || true; } && tar -xf ./*.orig.tar.*)
    fi
    mv "$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)" "$dir"
    rm -rf "$dir.tmp"
  fi
  echo "$dir"
}

# Each library is built once per prefix; a stamp lets an interrupted run resume where it stopped.
built() { [ -e "$prefix/.built-$1" ]; }
stamp() { touch "$prefix/.built-$1"; }

# cmake_dep <source package> [CMake arguments...]
cmake_dep() {
  local name=$1 src
  shift
  built "$name" && return 0
  src=$(fetch "$name")
  rm -rf "$work/build-$name"
  cmake -S "$src" -B "$work/build-$name" -G Ninja "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >&2
  cmake --build "$work/build-$name" -j"$jobs" >&2
  cmake --install "$work/build-$name" >&2
  stamp "$name"
}

# meson_dep <source package> [meson arguments...]
meson_dep() {
  local name=$1 src
  shift
  built "$name" && return 0
  src=$(fetch "$name")
  cat >"$work/meson-cross.ini" <<CROSS
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
cpp = 'x86_64-w64-mingw32-g++-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkgconfig = 'pkg-config'
[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
  rm -rf "$work/build-$name"
  meson setup "$work/build-$name" "$src" --cross-file "$work/meson-cross.ini" --prefix "$prefix" \
    --libdir lib --buildtype release --default-library static "$@" >&2
  meson compile -C "$work/build-$name" -j "$jobs" >&2
  meson install -C "$work/build-$name" >&2
  stamp "$name"
}

# The libraries build side by side (only libvorbis needs another, libogg): most of their time is
# spent in configure checks that use one core. Sources are fetched first, one apt-get at a time.
for s in "${sources[@]}"; do fetch "$s" >/dev/null; done
# in_background <name> <command...>: runs one library's build with its output in a log of its own.
pids=() names=()
in_background() {
  local name=$1
  shift
  ("$@" >"$work/$name.log" 2>&1) &
  pids+=($!) names+=("$name")
}
ogg_and_vorbis() {
  cmake_dep libogg
  cmake_dep libvorbis
}
in_background libogg+libvorbis ogg_and_vorbis
in_background libpng cmake_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
in_background libjpeg-turbo cmake_dep libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF
# FreeType reads gzip through MinGW's zlib, the one libpng links: its own inflate copy would
# define zlib's symbols a second time.
in_background freetype cmake_dep freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Plain HTTP is all the score server speaks.
in_background curl cmake_dep curl -DHTTP_ONLY=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_SCHANNEL=OFF -DCURL_ZLIB=OFF \
  -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DENABLE_UNIX_SOCKETS=OFF \
  -DBUILD_CURL_EXE=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF
in_background libsdl2 cmake_dep libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
in_background libepoxy meson_dep libepoxy -Dtests=false -Ddocs=false -Dglx=no -Degl=no -Dx11=false
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "built ${names[$i]}" >&2
  else
    echo "building ${names[$i]} failed; the end of $work/${names[$i]}.log:" >&2
    tail -n 40 "$work/${names[$i]}.log" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] || exit 1

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
