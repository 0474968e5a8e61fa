#!/usr/bin/env bash
# End to end: the gallery's menu bar, tab panel, combo box and list box on an X server of its own
# (800 x 600, so screen and back buffer pixels match), driven with xdotool. Shows the "Lists,
# combos and tabs" window through the View menu, switches a tab, picks a combo entry and a list
# item, and checks the lines the gallery prints for them and its value line on the screen.
# Usage: gallery_lists_e2e.sh <orbel-gallery>
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 800x600x24" "$0" --inside "$@"
fi
source "$(dirname "$0")/gallery_e2e_lib.sh"
start_gallery "$2" "$(pwd)/gallery_lists_e2e"

# Press and release between two frames.
quick_click() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.4
}
expect_line() {
  for _ in $(seq 25); do
    grep -qx "$1" "$work/stdout.txt" && return 0
    sleep 0.2
  done
  fail "expected the line '$1', got: $(cat "$work/stdout.txt")"
}

shot before
# The "View" title, then its first item; the menu stays open after the release on the title.
click 52 8
click 70 25
expect_line "menu Lists window"
shot shown
window_drawn=$(differing 370x200+210+120 before shown)
[ "$window_drawn" -gt 5000 ] || fail "the lists window did not show ($window_drawn pixels changed)"

# The window's client area starts at (200, 81); its tab panel at (210, 86) has two 185-pixel tabs.
quick_click 487 98   # "Combos"
expect_line "tab Combos"
quick_click 250 133  # the first combo box opens ...
quick_click 250 147  # ... and its first entry is chosen
expect_line "combo Red"
quick_click 302 98   # back to "Lists"
expect_line "tab Lists"
quick_click 260 140  # the second item of the list with icons
expect_line "list Pictures"
shot chosen
value_line=$(differing 370x16+210+331 shown chosen)
echo "lists window: $window_drawn pixels drawn; value line: $value_line pixels changed"
[ "$value_line" -gt 50 ] || fail "the value line did not change"

quit_gallery
