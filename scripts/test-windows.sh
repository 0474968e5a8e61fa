#!/usr/bin/env bash
# The Windows build's tests: cross-builds the tree with its tests (see build-windows.sh), runs the
# unit tests under Wine, then the smoke test that starts quorvane.exe under Wine on an X server of
# its own. Wine keeps its own prefix (its C: drive and registry) in build-windows/wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build-windows.sh" -DQUORVANE_TESTS=ON >/dev/null

# No dialogs offering to install Wine's .NET and HTML engines, and none of Wine's own debug output.
export WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
if [ ! -d "$WINEPREFIX" ]; then
  wineboot --init
  wineserver --wait
fi

status=0
ctest --test-dir "$root/build-windows" -L unit --output-on-failure -j2 --timeout 300 || status=1
ctest --test-dir "$root/build-windows" -L display --output-on-failure --timeout 300 || status=1
exit $status
