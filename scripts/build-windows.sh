#!/usr/bin/env bash
# Cross-builds the Windows programs and packs them for players: dist/quorvane-windows.zip holds
# quorvane.exe and orbel-gallery.exe (linked statically: no DLL beside them) and a README.txt;
# dist/quorvane-setup.exe installs the same files (made by the build, see packaging/windows/).
# build-windows.sh [extra CMake arguments...], for example -DQUORVANE_TESTS=ON to build the tests
# that run under Wine, or -DQUORVANE_SCORE_SERVER=host:port for the score server the game uses.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(bash "$root/scripts/windows-deps.sh")
dir="$root/build-windows"
# pkg-config's answers stay in the CMake cache: a new prefix needs a fresh configuration.
if [ -f "$dir/CMakeCache.txt" ] &&
  [ "$(sed -n 's/^QUORVANE_MINGW_PREFIX:[A-Z]*=//p' "$dir/CMakeCache.txt")" != "$prefix" ]; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi

echo "== the library prefix is ready (after ${SECONDS} s)" >&2
# The programs ship stripped, so the tree is built without debug data: it compiles and links faster.
bash "$root/scripts/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQUORVANE_MINGW_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF "$@"

mkdir -p "$root/dist"
rm -f "$root/dist/quorvane-windows.zip"
(cd "$dir/package" && cmake -E tar cf "$root/dist/quorvane-windows.zip" --format=zip quorvane.exe orbel-gallery.exe README.txt)
cp "$dir/quorvane-setup.exe" "$root/dist/quorvane-setup.exe"
echo "$root/dist/quorvane-windows.zip"
echo "$root/dist/quorvane-setup.exe"
