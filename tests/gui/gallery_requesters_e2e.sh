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
# from (210, 181), one row per line of the text font; the file name field at (210, 416); "Open"
# and "Cancel" on its bottom row.
requester_area=400x350+200+125
name_area=380x20+210+416
row_height=15
row() { echo $((181 + ($1 - 1) * row_height + row_height / 2)); }

click 400 509  # the "Requesters" window's title bar: it becomes the active window
shot start
# "Open file..." (a click beside the open requester does nothing).
open_requester() {
  click_until_shown 90 537 "$requester_area" start "$1" 20000 ||
    fail "the file requester did not open ($(changed_in "$1") pixels changed)"
}

open_requester requester
# "sub folder", after ".." (a second click lands on the separator row below its ".."). Its list
# is shorter: rows 4 and 5, below the pointer, change.
click_until_shown 260 "$(row 2)" 380x30+210+236 requester sub_folder 100 ||
  fail "the list did not change to the sub-folder ($(changed_in sub_folder) pixels)"
quick_click 260 "$(row 3)"  # "chosen file.txt", after ".." and the separator row
within 60 shows_change "$name_area" sub_folder picked more 50 ||
  fail "the file name field did not show the file picked ($(changed_in picked) pixels)"
click 260 452  # "Open"
expect_line "chosen Open file: $(realpath "$tree/sub folder")/chosen file.txt"

open_requester requester_again
click 540 452  # "Cancel"
expect_line "chosen Open file: nothing chosen"
within 60 shows_change 500x16+20+562 requester after more 50 ||
  fail "the value line did not change ($(changed_in after) pixels)"
echo "value line: $(changed_in after) pixels changed"

quit_gallery
