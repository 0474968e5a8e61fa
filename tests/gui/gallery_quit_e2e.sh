#!/usr/bin/env bash
# End to end: the gallery ends when told, on an X server of its own (800 x 600, so screen and
# back buffer pixels match). With each requester open (a message box, the file, save, folder,
# colour and screen-mode requesters), SIGTERM, and in a second round SIGINT, ends it with exit
# code 0 after the requester reported itself cancelled. Esc on an open menu closes the menu and
# the gallery goes on; the next Esc quits it.
# Usage: gallery_quit_e2e.sh <orbel-gallery>
set -euo pipefail

source "$(dirname "$0")/gallery_e2e_lib.sh"
work_dir=$(pwd)/gallery_quit_e2e

# Each requester: the window to make active first ("-" for the one active at the start), the
# button that opens it, and the line the gallery prints when it was cancelled.
requesters=(
  "-|470 332|answer 3"  # the "Ok" message box; its window is the active one at the start
  "400 509|90 537|chosen Open file: nothing chosen"
  "400 509|245 537|chosen Save file: nothing chosen"
  "400 509|400 537|chosen Folder: nothing chosen"
  "400 509|555 537|chosen Colour: nothing chosen"
  "400 509|710 537|chosen Screen mode: nothing chosen"
)
# Every requester lies over the middle of the screen (the screen-mode one takes the whole screen).
middle=400x300+200+150

for signal in TERM INT; do
  for entry in "${requesters[@]}"; do
    IFS='|' read -r window button line <<<"$entry"
    start_gallery "$1" "$work_dir"
    # shellcheck disable=SC2086 # the points are two words each
    [ "$window" = - ] || click $window
    shot start
    # shellcheck disable=SC2086
    click_until_shown $button "$middle" start requester 5000 ||
      fail "the requester of '$line' did not open ($(changed_in requester) pixels changed)"
    kill -s "$signal" "$pid"
    within 60 gallery_ended || fail "SIG$signal did not end the gallery with the requester of '$line' open"
    status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" = 0 ] || fail "SIG$signal with the requester of '$line' open: exit code $status"
    expect_line "$line"
    echo "SIG$signal, $line: ended with exit code 0"
  done
done

# Esc on the open "View" menu. The area checked lies in its drop-down, right of the pointer.
start_gallery "$1" "$work_dir"
drop_down=60x15+90+42
shot before
click_until_shown 52 8 "$drop_down" before menu_open 200 ||
  fail "the View menu did not open ($(changed_in menu_open) pixels changed)"
xdotool key Escape
# A gallery that quit on this Esc would have drawn no frame with the menu closed.
within 60 shows_change "$drop_down" before menu_closed fewer 20 ||
  fail "Esc did not close the menu ($(changed_in menu_closed) pixels differ from before it opened)"
gallery_ended && fail "the Esc that closed the menu also quit the gallery"
echo "Esc closed the menu only"
quit_gallery
