#!/usr/bin/env bash
# Starts the component gallery on its own virtual X server and checks that it
# is drawn inside its window root: a screen corner has the theme's background,
# tab and shift-tab move the focus between its two buttons, and the mouse
# wheel scrolls its notes area.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "component gallery"

# The colour of one pixel of a screenshot, as "#rrggbb".
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 -format '#%[hex:p{0,0}]' info: | tr 'A-F' 'a-f' | cut -c1-7; }

background=$(state background)
[[ "$background" =~ ^#[0-9a-f]{6}$ ]] || fail "no background colour reported"
corner_is_background() {
  import -window root "$work/shot.png" || return 1
  [[ "$(pixel "$work/shot.png" 3 3)" == "$background" ]]
}
wait_for corner_is_background || fail "the window corner is $(pixel "$work/shot.png" 3 3), not the theme background $background"

IFS=, read -r fx fy fw fh <<<"$(state first)"
[[ "$fw" -gt 0 ]] || fail "the buttons are not laid out"
# Without a window manager the pointer gives the window the input.
xdotool mousemove "$((fx + fw / 2))" "$((fy + fh / 2))" click 1
wait_for has_state clicks 1 || fail "the click on the first button did not arrive"

xdotool key Tab
wait_for has_state focused first || fail "tab did not focus the first button (focused=$(state focused))"
xdotool key Tab
wait_for has_state focused second || fail "a second tab did not move on to the second button"
xdotool key shift+Tab
wait_for has_state focused first || fail "shift-tab did not move back to the first button"

IFS=, read -r ax ay aw ah <<<"$(state area)"
top=$(state row_top)
xdotool mousemove "$((ax + aw / 2))" "$((ay + ah / 2))" click 5 click 5 click 5
scrolled() { [[ "$(state row_top)" -lt "$top" ]]; }
wait_for scrolled || fail "the wheel did not scroll the notes (row top $(state row_top), was $top)"
echo "ok"
