#!/usr/bin/env bash
# The framed inputs of the component gallery under a virtual X server: typing
# into the cleanable field, the clear button emptying it while the focus
# stays, Select All chosen from the drawn right-click menu, the focus ring
# drawn in the theme's ring colour around the focused field, and the number
# input's "+".
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "component gallery" --section Inputs

# The colour of one pixel of a screenshot, as "#rrggbb".
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 -format '#%[hex:p{0,0}]' info: | tr 'A-F' 'a-f' | cut -c1-7; }
# Whether two "#rrggbb" colours are within a small distance of each other.
close_to() {
  local a=$1 b=$2
  local d=$(( (16#${a:1:2} - 16#${b:1:2}) ** 2 + (16#${a:3:2} - 16#${b:3:2}) ** 2 + (16#${a:5:2} - 16#${b:5:2}) ** 2 ))
  [[ $d -le 300 ]]
}

# The state file can be written before the first layout: wait for the field's box.
name_laid_out() { load_state; [[ "${reported[name_field]-}" != none && "${reported[name_field]-}" != "" ]]; }
wait_for has_state input_focused none || fail "the inputs section did not draw"
wait_for name_laid_out || fail "the name field is not laid out"
IFS=, read -r nx ny nw nh <<<"$(state name_field)"
[[ "$nw" -gt 0 ]] || fail "the name field is not laid out"

# Without a window manager the pointer gives the window the input.
xdotool mousemove "$((nx + nw / 2))" "$((ny + nh / 2))" click 1
wait_for has_state input_focused name || fail "a click did not focus the name field (focused=$(state input_focused))"
xdotool type --delay 30 hello
wait_for has_state name_text hello || fail "typing gave \"$(state name_text)\", not hello"

# The right-click menu, drawn in the window: Up picks its last row, Select All.
xdotool mousemove "$((nx + nw / 2))" "$((ny + nh / 2))" click 3
menu_shown() { load_state; [[ "${reported[input_menu]-}" != none && -n "${reported[input_menu]-}" ]]; }
wait_for menu_shown || fail "a right click on the name field showed no menu"
capture "$work/input_menu.png"
xdotool key Up Return
wait_for has_state name_selection 0-5 || fail "Select All from the menu selected $(state name_selection), not 0-5"
wait_for has_state input_menu none || fail "the menu stayed open after Select All"
has_state input_focused name || fail "choosing from the menu took the focus away (focused=$(state input_focused))"

# The focus ring: the field's border in the ring colour.
ring=$(state ring)
ring_drawn() {
  capture "$work/focused.png" || return 1
  close_to "$(pixel "$work/focused.png" "$nx" "$((ny + nh / 2))")" "$ring"
}
wait_for ring_drawn || fail "the focused field's border is $(pixel "$work/focused.png" "$nx" "$((ny + nh / 2))"), not the ring colour $ring"

IFS=, read -r cx cy cw ch <<<"$(state clean)"
[[ "$cw" -gt 0 ]] || fail "no clear button while the field holds text"
xdotool mousemove "$((cx + cw / 2))" "$((cy + ch / 2))" click 1
wait_for has_state name_text "" || fail "the clear button left \"$(state name_text)\""
wait_for has_state input_focused name || fail "the clear button took the focus away (focused=$(state input_focused))"
wait_for has_state clean none || fail "the clear button stayed on an empty field"

# "+" steps the number.
before=$(state number_text)
IFS=, read -r px py pw ph <<<"$(state increment)"
xdotool mousemove "$((px + pw / 2))" "$((py + ph / 2))" click 1
wait_for has_state number_text "$((before + 1))" || fail "\"+\" gave \"$(state number_text)\" after $before"

capture "$work/inputs.png"
[[ -n "${QUORVEL_E2E_SHOTS:-}" ]] && cp "$work/inputs.png" "$work/input_menu.png" "$QUORVEL_E2E_SHOTS/"
echo "ok"
