#!/usr/bin/env bash
# End to end: the gallery's file requester on an X server of its own (800 x 600, so screen and
# back buffer pixels match), driven with xdotool over a folder tree made here. The gallery runs
# from a copy inside that tree, so the requester starts there (in the program's folder). It goes
# into a sub-folder, picks a file with a quick click, confirms with "Open" and checks the path the
# gallery reports; a second run is cancelled and reports that nothing was chosen.
# Usage: gallery_requesters_e2e.sh <orbel-gallery>
set -euo pipefail

tree=$(pwd)/gallery_requesters_tree
rm -rf "$tree" && mkdir -p "$tree/sub folder"
cp "$1" "$tree/orbel-gallery"
echo x >"$tree/readme.txt"
echo x >"$tree/sub folder/chosen file.txt"
echo x >"$tree/sub folder/other.png"
source "$(dirname "$0")/gallery_e2e_lib.sh"
start_gallery "$tree/orbel-gallery" "$(pwd)/gallery_requesters_e2e"


# The requester: 400 x 350 in the middle of the screen, client area from (200, 146); its list
# from (210, 181), one row per line of the text font; "Open" and "Cancel" on its bottom row.
row_height=15
row() { echo $((181 + ($1 - 1) * row_height + row_height / 2)); }

click 400 509  # the "Requesters" window's title bar: it becomes the active window
click 90 537   # its "Open file..."
shot requester
click 260 "$(row 2)"   # "sub folder", after ".."
quick_click 260 "$(row 3)"   # "chosen file.txt", after ".." and the separator row
click 260 452  # "Open"
expect_line "chosen Open file: $(realpath "$tree/sub folder")/chosen file.txt"

click 90 537   # again, and "Cancel"
click 540 452
expect_line "chosen Open file: nothing chosen"
within 60 shows_change 500x16+20+562 requester after more 50 ||
  fail "the value line did not change ($(changed_in after) pixels)"
echo "value line: $(changed_in after) pixels changed"

quit_gallery
