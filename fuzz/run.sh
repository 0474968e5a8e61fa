#!/usr/bin/env bash
# Builds the fuzz targets (clang: libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in a tree
# of their own and runs them.
#
#   fuzz/run.sh check [SECONDS]            each target runs every seed and regression input, then
#                                          fuzzes SECONDS (default 20) from them; any crash, broken
#                                          rule, leak, sanitizer report, time-out or out-of-memory
#                                          fails the run
#   fuzz/run.sh long SECONDS [TARGET...]   each target (default all) fuzzes SECONDS, carrying on past
#                                          findings, with its corpus kept between runs; niced, and
#                                          QUORVANE_FUZZ_JOBS targets (default 1) side by side
#
# QUORVANE_FUZZ_BUILD: the build tree (default build-fuzz/). QUORVANE_FUZZ_WORK: where long runs keep
# corpus/<target>, findings/<target> (the inputs that failed) and logs/<target>.log (default
# ~/.cache/quorvane/fuzz). Findings go, with their mend, to fuzz/<target>/regressions/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_FUZZ_BUILD:-$root/build-fuzz}
mode=${1:-check}
case $mode in
  check) seconds=${2:-20}; shift $(($# < 2 ? $# : 2)) ;;
  long) [ $# -ge 2 ] || { echo "usage: $0 long SECONDS [TARGET...]" >&2; exit 2; }; seconds=$2; shift 2 ;;
  *) echo "usage: $0 check [SECONDS] | long SECONDS [TARGET...]" >&2; exit 2 ;;
esac

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# A new tree holds only the fuzz targets; a tree already configured for fuzzing (scripts/test.sh's
# sanitizer tree, with its unit tests) keeps its other settings.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 \
    -DCMAKE_CXX_COMPILER=clang++-16 -DQUORVANE_FUZZ=ON -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_all -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*/*_fuzz.cpp; do targets+=("$(basename "$(dirname "$source")")"); done
fi

# What every run shares. A single input may take long on a busy machine under the sanitizers, so its
# time limit is generous; memory is capped well below the machine's.
libfuzzer_flags() {
  local target=$1 dir=$root/fuzz/$1
  echo -timeout=60 -rss_limit_mb=2560 -print_final_stats=1
  [ -f "$dir/$target.dict" ] && echo "-dict=$dir/$target.dict"
  # A target's own flags: a longer input for whole files, or a tighter allocation limit.
  [ -f "$dir/flags" ] && cat "$dir/flags"
  return 0
}

# The seeds and regression inputs of a target (git keeps no empty folder).
inputs() {
  local dir
  for dir in "$root/fuzz/$1/seeds" "$root/fuzz/$1/regressions"; do [ -d "$dir" ] && echo "$dir"; done
  return 0
}

# The figures libFuzzer printed last: executions, coverage, features, executions per second.
summary() {
  grep -aE '^#[0-9]+' "$1" | tail -1 | grep -oE '#[0-9]+|cov: [0-9]+|ft: [0-9]+|exec/s: [0-9]+' | paste -sd' ' || true
}

check_target() {
  local target=$1 work=$2
  mkdir -p "$work/$target/corpus"
  # The first folder takes what the run finds; seeds and regressions are read and run first.
  if "$build/fuzz/fuzz_$target" $(libfuzzer_flags "$target") -max_total_time="$seconds" \
      -artifact_prefix="$work/$target/" "$work/$target/corpus" $(inputs "$target") \
      >"$work/$target/log" 2>&1; then
    echo "fuzz $target: passed ($(summary "$work/$target/log"))"
  else
    echo "fuzz $target: FAILED; the end of its log (inputs kept in $work/$target/):"
    tail -n 60 "$work/$target/log"
    return 1
  fi
}

long_target() {
  local target=$1
  local corpus=$work/corpus/$target findings=$work/findings/$target log=$work/logs/$target.log
  mkdir -p "$corpus" "$findings" "$work/logs"
  # One fork job keeps going after a finding, so a run collects every kind of failure it meets.
  nice -n 15 "$build/fuzz/fuzz_$target" $(libfuzzer_flags "$target") -max_total_time="$seconds" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$findings/" "$corpus" $(inputs "$target") >"$log" 2>&1 || true
  echo "fuzz $target: ${seconds}s ($(summary "$log")), $(find "$findings" -type f | wc -l) findings in $findings"
}

status=0
if [ "$mode" = check ]; then
  work=$build/fuzz-check
  rm -rf "$work"
  # One target per core at a time; their reports are printed whole, in order, at the end.
  mkdir -p "$work"
  pids=()
  for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    check_target "$target" "$work" >"$work/$target.report" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  for target in "${targets[@]}"; do cat "$work/$target.report"; done
  [ $status -eq 0 ] && rm -rf "$work"
else
  work=${QUORVANE_FUZZ_WORK:-$HOME/.cache/quorvane/fuzz}
  jobs=${QUORVANE_FUZZ_JOBS:-1}
  for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    long_target "$target" &
  done
  wait
fi
exit $status
