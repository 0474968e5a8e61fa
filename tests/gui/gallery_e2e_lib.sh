# Shared steps of the gallery's end-to-end scripts, sourced first: each script runs on an X server
# of its own (800 x 600, so screen and back buffer pixels match); start_gallery <orbel-gallery>
# <work dir> starts the gallery and waits for its window; the other steps drive it with xdotool
# and read the screen back.

# The server picks a free display number itself and reports it once it accepts clients, so
# scripts started at the same moment never share one. It stops when the script ends. It never
# resets: by default the server resets when its last client leaves, dropping any client still
# connecting then, so an xdotool call ending just as the gallery connects would leave it no display.
xvfb_number=$(mktemp)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$xvfb_number" 2>/dev/null &
xvfb_pid=$!
pid=""
trap 'kill $pid "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 600); do
  [ -s "$xvfb_number" ] && break
  sleep 0.1
done
[ -s "$xvfb_number" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$xvfb_number")"
rm -f "$xvfb_number"

# True once the command succeeds, trying again for up to the given seconds (a busy machine starts
# programs slowly; the deadline only bounds a failure).
within() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

start_gallery() {
  work=$2
  rm -rf "$work" && mkdir -p "$work"
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  # SIGINT at its default, as from a terminal: a script's background job would start ignoring it.
  env --default-signal=INT "$1" >"$work/stdout.txt" 2>"$work/stderr.txt" &
  pid=$!
  within 120 xdotool search --onlyvisible --name "Orbel gallery" >/dev/null 2>&1 ||
    fail "the gallery window did not appear on $DISPLAY within 120 s ($(gallery_state))"
  # The window shows before the gallery has built its gadgets; its first frame prints the values
  # of the input page.
  within 120 grep -q "^values " "$work/stdout.txt" || fail "the gallery never drew its first frame"
  sleep 1
}

# Waits for the gallery to print exactly this line.
expect_line() {
  within 60 grep -qxF -- "$1" "$work/stdout.txt" || fail "expected the line '$1', got: $(cat "$work/stdout.txt")"
}

gallery_ended() { ! kill -0 "$pid" 2>/dev/null; }

gallery_state() {
  if kill -0 "$pid" 2>/dev/null; then echo "the gallery runs"; else echo "the gallery has ended"; fi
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

# Press and release at once, often between two frames, as a quick hand or a touchpad tap makes it.
quick_click() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.4
}

# A screenshot. The pointer stays where the last click left it: moved away while the gallery
# still catches up on a busy machine, the release would reach it away from the gadget clicked. The
# areas the scripts compare lie clear of the pointer, or change far more than its picture covers.
shot() {
  import -window root "$work/$1.png"
}

# Differing pixels of one area of two screenshots.
differing() {
  local area=$1 a=$2 b=$3
  convert "$work/$a.png" -crop "$area" +repage "$work/$a-crop.png"
  convert "$work/$b.png" -crop "$area" +repage "$work/$b-crop.png"
  compare -metric AE -fuzz 8% "$work/$a-crop.png" "$work/$b-crop.png" null: 2>&1 || true
}

# shows_change <area> <screenshot before> <new screenshot> <more|fewer> <pixels>: takes the new
# screenshot and compares the area with the one before: true when more (or fewer) pixels than
# given differ. The gallery draws a change some frames after the input that made it, many on a
# busy machine, so tests wait for it: within 60 shows_change ...
shows_change() {
  local area=$1 before=$2 name=$3 how=$4 pixels=$5 changed
  shot "$name"
  changed=$(differing "$area" "$before" "$name")
  echo "$changed" >"$work/$name.changed"
  if [ "$how" = more ]; then [ "$changed" -gt "$pixels" ]; else [ "$changed" -lt "$pixels" ]; fi
}

# The differing pixels the last shows_change counted for a screenshot.
changed_in() { cat "$work/$1.changed"; }

# click_until_shown <x> <y> <area> <screenshot before> <new screenshot> <pixels>: clicks until
# more pixels than given of the area have changed. A click that activates a window, or a press a
# slow frame lets pass unseen, leaves the gadget under it alone; the click is then made again,
# where a second click changes nothing once the first has acted.
click_until_shown() {
  local x=$1 y=$2 area=$3 before=$4 name=$5 pixels=$6
  for _ in $(seq 5); do
    click "$x" "$y"
    within 20 shows_change "$area" "$before" "$name" more "$pixels" && return 0
  done
  return 1
}

# Esc quits the gallery, which must end without an error.
quit_gallery() {
  xdotool key Escape
  within 60 gallery_ended || fail "Esc did not quit the gallery"
  wait "$pid" || fail "the gallery exited with an error"
  pid=""
  echo "PASS"
}
