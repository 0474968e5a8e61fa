#!/usr/bin/env bash
# End to end: the gallery's input gadgets on an X server of its own (800 x 600, so screen and
# back buffer pixels match), driven with xdotool. Opens the "Input gadgets" window, types into the
# name field (an accented letter included), drags the level slider, toggles a check box with a
# quick click, and checks the values the gallery prints and the value line on the screen.
# Usage: gallery_inputs_e2e.sh <orbel-gallery>
set -euo pipefail

source "$(dirname "$0")/gallery_e2e_lib.sh"
start_gallery "$1" "$(pwd)/gallery_inputs_e2e"

last_values() { grep '^values ' "$work/stdout.txt" | tail -n 1 || true; }
values_show() { last_values | grep -qF -- "$1"; }
# Waits until the last printed values contain the text.
expect_values() {
  within 60 values_show "$1" || fail "the values never showed '$1' (last: $(last_values))"
}

# "Input gadgets" in the "Buttons" window (client origin 10, 51; the button at 240, 130). The
# window is inactive at first; when the press is too short to reach the button after the window
# activated (a slow frame), it is clicked again.
for _ in $(seq 5); do
  click 315 192
  within 10 grep -q "^input page shown" "$work/stdout.txt" && break
done
grep -q "^input page shown" "$work/stdout.txt" || fail "the input page did not open"
expect_values "sound=1 music=0 name=Pilot "
expect_values "level=40"
shot opened

# The name field: client (330, 36) of the window at (20, 20), so screen (350, 77). A click past
# the end of "Pilot" puts the caret after it; the field reads one key per 90 ms.
click 400 84
# The accented letter gets a key of its own beforehand: a key mapped just for one keystroke can
# reach the program before it has seen the new mapping.
free_keycode=$(xmodmap -pke | awk '$3 == "=" && NF == 3 { code = $2 } END { print code }')
xmodmap -e "keycode $free_keycode = eacute Eacute"
sleep 1
xdotool type --delay 250 "Zoé"
expect_values "name=PilotZoé "

# The level slider: screen (395, 221), 256 x 20, a 64-pixel knob; 40 of 0..100 puts the knob
# centre 108 pixels in. Dragged to 186 pixels in: (186 - 32) x 100 / 192 = 80.2, whole 80.
xdotool mousemove 503 231
sleep 0.3
xdotool mousedown 1
for x in 520 540 560 581; do
  xdotool mousemove "$x" 231
  sleep 0.1
done
expect_values "level=80"  # seen while the button is still down
xdotool mouseup 1

# "Music" (client 25, 60, so screen 45, 101): a quick click toggles it.
quick_click 52 109
expect_values "music=1"

# The value line on the screen (client 10, 470, so screen 30, 511) changed with the values.
within 60 shows_change 500x14+30+511 opened after more 30 ||
  fail "the value line on the screen did not change ($(changed_in after) pixels)"
echo "values: $(last_values); value line: $(changed_in after) pixels changed"

quit_gallery
