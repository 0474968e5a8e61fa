#!/usr/bin/env bash
# Installs what is missing, builds everything and the Debian packages (dist/), and runs every test:
# the whole suite (tests that need a display run under Xvfb with software OpenGL), then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build's tests
# under Wine (scripts/test-windows.sh). QUORVANE_WINDOWS=0 leaves the Windows part out, for a quick
# local run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

bash "$root/scripts/build.sh" "$root/build" -DQUORVANE_TESTS=ON -DQUORVANE_BENCH=ON
bash "$root/scripts/build.sh" "$root/build-asan" -DQUORVANE_SANITIZE=ON -DQUORVANE_TESTS=ON -DQUORVANE_BENCH=OFF
# The Debian packages in dist/, which the packaging tests and the packaged game's test check.
bash "$root/scripts/build-packages.sh" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$root/build" --output-on-failure -j2 --timeout 300 || status=1
ctest --test-dir "$root/build-asan" -L unit --output-on-failure -j2 --timeout 300 || status=1
# Every reader of outside data under libFuzzer (fuzz/run.sh): its seeds and regression inputs, then
# a short run each.
bash "$root/fuzz/run.sh" check || status=1

if [ "${QUORVANE_WINDOWS:-1}" != 0 ]; then
  bash "$root/scripts/test-windows.sh" || status=1
fi
exit $status
