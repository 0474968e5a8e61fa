# Shared steps of the gallery's end-to-end scripts, sourced after they re-ran themselves under
# xvfb-run: start_gallery <orbel-gallery> <work dir> starts it and waits for its window; the other
# steps drive it with xdotool and read the screen back.

start_gallery() {
  work=$2
  rm -rf "$work" && mkdir -p "$work"
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  "$1" >"$work/stdout.txt" 2>"$work/stderr.txt" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "Orbel gallery" >/dev/null 2>&1 && break
    sleep 0.2
  done
  xdotool search --onlyvisible --name "Orbel gallery" >/dev/null 2>&1 || fail "the gallery window did not appear"
  # The window shows before the gallery has built its gadgets; its first frame prints the values
  # of the input page.
  for _ in $(seq 150); do
    grep -q "^values " "$work/stdout.txt" && break
    sleep 0.2
  done
  grep -q "^values " "$work/stdout.txt" || fail "the gallery never drew its first frame"
  sleep 1
}

fail() {
  echo "FAIL: $*" >&2
  cat "$work/stderr.txt" >&2
  exit 1
}

# A press held over a few frames, as a hand makes it.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}

shot() {
  xdotool mousemove 795 595  # the pointer out of the way
  sleep 0.5
  import -window root "$work/$1.png"
}

# Differing pixels of one area of two screenshots.
differing() {
  local area=$1 a=$2 b=$3
  convert "$work/$a.png" -crop "$area" +repage "$work/$a-crop.png"
  convert "$work/$b.png" -crop "$area" +repage "$work/$b-crop.png"
  compare -metric AE -fuzz 8% "$work/$a-crop.png" "$work/$b-crop.png" null: 2>&1 || true
}

# Esc quits the gallery, which must end without an error.
quit_gallery() {
  xdotool key Escape
  for _ in $(seq 25); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "Esc did not quit the gallery"
  wait "$pid" || fail "the gallery exited with an error"
  trap - EXIT
  echo "PASS"
}
