#!/usr/bin/env bash
# Starts the component gallery's menus section on its own virtual X server:
# a right click on the menu area opens the drawn menu at the pointer (its
# popover background is on screen there), Down Down Return chooses "Rename";
# the "Edit menu" button opens the drawn native menu over the window, and
# Down Return on the disabled Cut does nothing, Down Return then delivers
# Copy to the notes box that had the focus; the dropdown button opens its
# menu beneath it, Down Down Return there chooses the second row and Escape
# closes it. With $MENUS_SHOTS set, the screenshots are kept in that
# folder.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "menus gallery" --section Menus

pixel() { local p; p=$(convert "$1" -crop "1x1+$2+$3" -depth 8 -format '#%[hex:p{0,0}]' info:); p=${p,,}; echo "${p:0:7}"; }
shot() { capture "$work/$1.png" && keep_shots "${MENUS_SHOTS:-}" "$work/$1.png"; }
popover=$(state popover)
[[ "$popover" =~ ^#[0-9a-f]{6}$ ]] || fail "no popover colour reported"
menu_open() { load_state; [[ "${reported[menu_popup]-}" != "none" && -n "${reported[menu_popup]-}" ]]; }
menu_closed() { load_state; [[ "${reported[menu_popup]-}" == "none" ]]; }
# The popover background in the menu's right padding, halfway down.
menu_drawn() {
  local mx my mw mh
  load_state
  IFS=, read -r mx my mw mh <<<"${reported[menu_popup]-}"
  shot "$1" || return 1
  [[ "$(pixel "$work/$1.png" "$((mx + mw - 3))" "$((my + mh / 2))")" == "$popover" ]]
}

wait_for has_state menu_popup none || fail "the section did not report its menu"
IFS=, read -r ax ay aw ah <<<"$(state menu_area)"
[[ "$aw" -gt 0 ]] || fail "the menu area is not laid out"
px=$((ax + aw / 3)) py=$((ay + ah / 3))
xdotool mousemove "$px" "$py" click 3
wait_for menu_open || fail "a right click on the area opened no menu"
IFS=, read -r mx my _ _ <<<"$(state menu_popup)"
[[ "$mx" -eq "$px" && "$my" -eq "$py" ]] || fail "the menu is at $mx,$my, not at the pointer $px,$py"
wait_for menu_drawn context || fail "no popover background inside the menu on screen"

xdotool key Down Down Return
wait_for has_state menu_chosen Rename || fail "Down Down Return did not choose Rename (chose $(state menu_chosen))"
wait_for menu_closed || fail "the menu stayed open after the choice"

IFS=, read -r tx ty tw th <<<"$(state native_target)"
xdotool mousemove "$((tx + tw / 2))" "$((ty + th / 2))" click 1
wait_for has_state notes_focused 1 || fail "pressing the notes box did not focus it"
IFS=, read -r bx by bw bh <<<"$(state native_button)"
xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
wait_for menu_open || fail "the Edit menu button opened no menu"
wait_for menu_drawn native || fail "the native menu is not drawn in the window"
xdotool key Down Return
pause 0.3
has_state native_received none || fail "the disabled Cut delivered $(state native_received)"
menu_open || fail "choosing the disabled Cut closed the menu"
xdotool key Down Return
wait_for has_state native_received copy || fail "Copy did not reach the notes box (got $(state native_received))"
wait_for menu_closed || fail "the native menu stayed open"
has_state notes_focused 1 || fail "the focus did not return to the notes box"

IFS=, read -r dx dy dw dh <<<"$(state dropdown_button)"
[[ "$dw" -gt 0 ]] || fail "the dropdown button is not laid out"
xdotool mousemove "$((dx + dw / 2))" "$((dy + dh / 2))" click 1
wait_for menu_open || fail "the dropdown button opened no menu"
IFS=, read -r mx my _ _ <<<"$(state menu_popup)"
[[ "$my" -ge "$((dy + dh))" && "$mx" -eq "$dx" ]] ||
  fail "the dropdown menu at $mx,$my does not hang beneath its button at $dx,$dy"
wait_for menu_drawn dropdown || fail "the dropdown menu is not drawn"
xdotool key Down Down Return
wait_for has_state sorted date || fail "Down Down Return in the dropdown did not choose By date (sorted $(state sorted))"
wait_for menu_closed || fail "the dropdown menu stayed open after the choice"
xdotool mousemove "$((dx + dw / 2))" "$((dy + dh / 2))" click 1
wait_for menu_open || fail "the dropdown button did not open its menu again"
xdotool key Escape
wait_for menu_closed || fail "Escape did not close the dropdown menu"
echo "ok"
