#!/usr/bin/env bash
# Measures how much of one core a program takes while nobody touches it: idle_cpu.sh [-s seconds]
# [-w warm-up seconds] [-x command] <program> [arguments...]. It runs on its own Xvfb at 1920 x 1080
# (software OpenGL), waits for the start-up to pass, then reads the process's user and system time
# from /proc over the measured span and prints it as a share of one core, with the load average
# beside it (a busy machine also slows the program's own work). With -x, the command runs on that
# display after the warm-up and the measuring starts one more warm-up later: for example
# "xdotool mousemove 1269 777 sleep 0.5 click 1 sleep 0.5 click 1" opens the gallery's screen-mode
# requester (the first click makes its window the active one).
set -euo pipefail
seconds=30 warmup=5 action=
while getopts s:w:x: opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    w) warmup=$OPTARG ;;
    x) action=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-s seconds] [-w warm-up seconds] [-x command] program [arguments...]" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid= program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor given. It never resets
# (by default it would when its last client leaves, dropping any client still connecting then).
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

"$@" >/dev/null 2>&1 &
program_pid=$!
sleep "$warmup"
if [ -n "$action" ]; then
  bash -c "$action"
  sleep "$warmup"
fi
kill -0 "$program_pid" 2>/dev/null || { echo "the program ended during the warm-up" >&2; exit 1; }

# Fields 14 and 15 of /proc/PID/stat (user and system time, in clock ticks); the name in field 2
# may hold spaces, so the fields are counted after its closing parenthesis.
cpu_ticks() { sed 's/^.*) //' "/proc/$program_pid/stat" | awk '{ print $12 + $13 }'; }
ticks_per_second=$(getconf CLK_TCK)
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
echo "$(basename "$1"): $(awk -v t=$((end - start)) -v hz="$ticks_per_second" -v s="$seconds" \
  'BEGIN { printf "%.1f", 100 * t / hz / s }') % of one core over ${seconds} s; load average $(cut -d' ' -f1-3 /proc/loadavg)"
