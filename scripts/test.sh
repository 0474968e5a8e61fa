#!/usr/bin/env bash
# Installs what is missing, builds everything and the Debian packages (dist/), and runs every test:
# the whole suite (tests that need a display run under Xvfb with software OpenGL), then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz check, and the
# Windows build's tests under Wine (scripts/test-windows.sh). QUORVANE_WINDOWS=0 leaves the Windows
# part out, for a quick local run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows=${QUORVANE_WINDOWS:-1}
# Each step's start, with the minutes and seconds since the command began, so a slow run shows where
# its time went.
step() { printf '== %s (at %d:%02d)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }
if [ "$windows" != 0 ]; then
  bash "$root/scripts/install-deps.sh" --windows
else
  bash "$root/scripts/install-deps.sh"
fi

# The Windows build (its library prefix first, on a fresh machine) shares no files with the Linux
# trees, so it runs beside them from the start: it fills the time the Linux tests spend waiting on
# the screen and the fuzz check spends on one core. It runs in a session of its own, ended with
# this script.
windows_build= windows_log=$root/build-windows/build.log
if [ "$windows" != 0 ]; then
  mkdir -p "$root/build-windows"
  setsid bash "$root/scripts/build-windows.sh" -DQUORVANE_TESTS=ON >"$windows_log" 2>&1 &
  windows_build=$!
  trap 'kill -- -"$windows_build" 2>/dev/null || true' EXIT
fi

step "Linux tree"
bash "$root/scripts/build.sh" "$root/build" -DQUORVANE_TESTS=ON -DQUORVANE_BENCH=ON
# One clang tree under AddressSanitizer and UndefinedBehaviorSanitizer serves the unit tests and the
# fuzz targets: their libraries are built once, with the fuzzer's coverage hooks, which outside
# libFuzzer only cost the tests a little time.
step "sanitizer tree"
sanitizer_tree=$root/build-asan
bash "$root/scripts/build.sh" "$sanitizer_tree" --target unit_tests --target fuzz_all \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DQUORVANE_FUZZ=ON \
  -DQUORVANE_TESTS=ON -DQUORVANE_BENCH=OFF
# The Debian packages in dist/, which the packaging tests and the packaged game's test check.
step "Debian packages"
bash "$root/scripts/build-packages.sh" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

status=0
step "Linux tests"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$root/build" --output-on-failure -j2 --timeout 300 || status=1
step "sanitizer tests"
ctest --test-dir "$sanitizer_tree" -L unit --output-on-failure -j2 --timeout 300 || status=1
# Every reader of outside data under libFuzzer (fuzz/run.sh): its seeds and regression inputs, then
# a short run each.
step "fuzz check"
QUORVANE_FUZZ_BUILD=$sanitizer_tree bash "$root/fuzz/run.sh" check || status=1

if [ -n "$windows_build" ]; then
  step "waiting for the Windows build"
  if wait "$windows_build"; then
    step "Windows tests"
    bash "$root/scripts/test-windows.sh" || status=1
  else
    echo "The Windows build failed; the end of $windows_log:"
    tail -n 60 "$windows_log"
    status=1
  fi
fi
step "done"
exit $status
