#!/usr/bin/env bash
# End to end: the gallery's menu bar, tab panel, combo box and list box on an X server of its own
# (800 x 600, so screen and back buffer pixels match), driven with xdotool. Shows the "Lists,
# combos and tabs" window through the View menu, switches tabs, picks a combo entry and a list
# item, clicks a button and a check box on the later pages, and checks the lines the gallery prints
# for them and its value line on the screen.
# Usage: gallery_lists_e2e.sh <orbel-gallery>
set -euo pipefail

source "$(dirname "$0")/gallery_e2e_lib.sh"
start_gallery "$1" "$(pwd)/gallery_lists_e2e"

shot before
# The "View" title, then its first item; the menu stays open after the release on the title.
click_until_shown 52 8 200x60+30+17 before menu_open 1500 ||
  fail "the View menu did not open ($(changed_in menu_open) pixels changed)"
click 70 25
expect_line "menu Lists window"
within 60 shows_change 500x200+150+120 before shown more 5000 ||
  fail "the lists window did not show ($(changed_in shown) pixels changed)"

# The window's client area starts at (140, 81); its tab panel at (150, 86) has five 100-pixel
# tabs, and the pages' gadgets are placed from (150, 115).
quick_click 300 98   # "Combos"
expect_line "tab Combos"
within 60 shows_change 500x200+150+115 shown combos more 2000 ||
  fail "the Combos page was not drawn ($(changed_in combos) pixels changed)"
quick_click 190 133  # the first combo box opens its list below it (right of the pointer) ...
within 60 shows_change 130x45+225+143 combos combo_open more 1000 ||
  fail "the combo box did not open ($(changed_in combo_open) pixels changed)"
quick_click 190 147  # ... and its first entry is chosen
expect_line "combo Red"
quick_click 200 98   # back to "Lists"
expect_line "tab Lists"
quick_click 200 140  # the second item of the list with icons
expect_line "list Pictures"
quick_click 400 98   # "Buttons"
expect_line "tab Buttons"
quick_click 215 137  # the "Button" of that page
expect_line "button Button"
quick_click 500 98   # "Inputs"
expect_line "tab Inputs"
quick_click 168 135  # its "Sound" check box, checked at first
expect_line "check Sound off"
quick_click 600 98   # "Pictures": the button's place now holds a picture, and clicks reach no button
expect_line "tab Pictures"
quick_click 215 137
sleep 1
[ "$(grep -cx "button Button" "$work/stdout.txt")" = 1 ] || fail "a button on a hidden page reacted"
within 60 shows_change 500x16+150+331 shown chosen more 50 ||
  fail "the value line did not change ($(changed_in chosen) pixels)"
echo "lists window: $(changed_in shown) pixels drawn; value line: $(changed_in chosen) pixels changed"

quit_gallery
