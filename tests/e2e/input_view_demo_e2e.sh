#!/usr/bin/env bash
# Starts the code editor demo on its own virtual X server, selects a line and
# a half with the mouse, types at the end of a line with xdotool, and checks
# what the demo reports and what a screenshot shows: the selection colour
# over the selected lines, line numbers in the gutter, the typed text.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" demo

lh=$(state line_height)
gutter=$(state gutter)
IFS=, read -r l1x l1y <<<"$(state line.1)"
IFS=, read -r l2x l2y <<<"$(state line.2)"
IFS=, read -r bx by bw bh <<<"$(state bounds)"
# The block after line 9 starts folded: line 10 is not drawn.
[[ -z "$(state line.10)" && -n "$(state line.9)" ]] || fail "the folded block is drawn"

# Pixels of one exact colour inside a rectangle of a screenshot.
count_colour() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
    -format '%[fx:round(mean*w*h)]' info:
}
darkest() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:minima]' info:; }

# Without a window manager the pointer must enter the window first: a click
# below the text puts the caret at its end.
xdotool mousemove "$((bx + bw / 2))" "$((by + bh - 20))" click 1
pause 0.2
# Drag from the start of line 1 to 12 characters into line 2 (the text starts at the gutter).
xdotool mousemove "$((l1x + 1))" "$((l1y + lh / 2))" mousedown 1
xdotool mousemove "$((l2x + 40))" "$((l2y + lh / 2))"
pause 0.2
xdotool mousemove "$((l2x + 100))" "$((l2y + lh / 2))" mouseup 1
selected() {
  load_state
  IFS=, read -r s e <<<"${reported[selection]-}"
  [[ "$s" == 12 && "$e" -gt 52 && "$e" -lt 80 ]]
}
wait_for selected || fail "the mouse selection did not arrive: $(state selection)"

band_x=$((bx + gutter)); band_w=$((bw - gutter))
shot_ok() {
  capture "$work/selected.png" &&
    [[ "$(count_colour "$work/selected.png" "$band_x" "$l1y" "$band_w" "$((l2y + lh - l1y))" '#60A5FA')" -gt 300 ]]
}
wait_for shot_ok || fail "no selection colour over the selected lines"
# Nothing above the selection is painted with it.
[[ "$(count_colour "$work/selected.png" "$band_x" "$by" "$band_w" "$((l1y - by - 1))" '#60A5FA')" -lt 10 ]] ||
  fail "selection colour above the selection"
# Line numbers: ink in the gutter.
awk -v d="$(darkest "$work/selected.png" "$bx" "$by" "$gutter" "$((lh * 8))")" 'BEGIN { exit !(d < 0.6) }' ||
  fail "no line numbers in the gutter"

# Typing replaces the selection; then the caret goes to the end of its line and more is typed.
xdotool type --delay 40 "x"
xdotool key End
xdotool type --delay 40 " // e2e"
typed() { load_state; [[ "${reported[text]-}" == 'fn main() {\nx'*'{ // e2e\n'* ]]; }
wait_for typed || fail "typed text did not arrive: $(state text)"
echo "ok"
