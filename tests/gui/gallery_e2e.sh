#!/usr/bin/env bash
# End to end: orbel-gallery on an X server of its own (800 x 600, so screen and back buffer
# pixels match), driven with xdotool. Opens the Yes / No message box with the mouse, answers
# "No", and checks the printed answer and screenshots before, during and after the box.
# Usage: gallery_e2e.sh <orbel-gallery>
set -euo pipefail

source "$(dirname "$0")/gallery_e2e_lib.sh"
start_gallery "$1" "$(pwd)/gallery_e2e"

shot before
# "Is this toolkit fun to use?|Pick an answer.": 216 x 26 pixels of text, so a 316 x 126 box,
# centred at (242, 237); "No" is its right-hand button. The top of the box covers only windows
# whose looks the box does not change (the window under its bottom turns inactive).
box_area=316x50+242+237
click_until_shown 595 332 "$box_area" before during 5000 ||  # "Yes / No" in the "Message boxes" window
  fail "the message box was not drawn ($(changed_in during) pixels changed)"
grep -q answer "$work/stdout.txt" && fail "an answer before the box was answered"
click 500 340
within 60 grep -q answer "$work/stdout.txt" || true
grep -qx "answer 2" "$work/stdout.txt" || fail "expected answer 2, got: $(cat "$work/stdout.txt")"
within 60 shows_change "$box_area" before after fewer 100 ||
  fail "the message box left pixels behind ($(changed_in after) pixels)"
within 60 shows_change 300x20+445+405 before answered more 50 ||
  fail "the answer label did not change ($(changed_in answered) pixels)"
echo "box area: $(changed_in during) pixels changed while open, $(changed_in after) after;" \
  "answer label: $(changed_in answered) pixels"

quit_gallery
