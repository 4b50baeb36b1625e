#!/usr/bin/env bash
# The component gallery's settings screen on a virtual X server: a click on
# the switch writes its value and brings up "Reset All"; digits typed into
# the font size are written while inside the bounds, "90" waits for Enter and
# is then limited to 72; "Reset All" writes the defaults back; typing into
# the search field narrows the page to the matching row.
set -euo pipefail

XVFB_SCREEN=1024x768x24
source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "component gallery" --window 1000x640 --section Settings

laid_out() { load_state; [[ -n "${reported[$1]-}" && "${reported[$1]}" != none ]]; }
centre() { local x y w h; IFS=, read -r x y w h <<<"$(state "$1")"; echo "$((x + w / 2)) $((y + h / 2))"; }

wait_for laid_out soft_wrap_switch || fail "the settings screen did not draw its switch"
has_state soft_wrap 1 || fail "soft wrap starts as $(state soft_wrap), not 1"
has_state reset_all none || fail "Reset All is shown while every field holds its default"

# Without a window manager the pointer gives the window the input. The first
# frame is shown only once it has settled, so the reported switch is where
# one press finds it.
xdotool mousemove --sync $(centre soft_wrap_switch) click 1
wait_for has_state soft_wrap 0 || fail "a click on the switch left soft wrap at $(state soft_wrap)"
wait_for laid_out reset_all || fail "no Reset All after the switch changed"

# The font size: "9" is inside 8 to 72 and written at once; "90" is not, and
# waits for Enter.
IFS=, read -r fx fy fw fh <<<"$(state font_field)"
xdotool mousemove "$((fx + fw / 2))" "$((fy + fh / 2))" click 1
xdotool key --delay 40 End BackSpace BackSpace
xdotool type --delay 40 9
wait_for has_state font_size 9 || fail "typing 9 into the font size wrote $(state font_size)"
xdotool type --delay 40 0
pause 0.3
has_state font_size 9 || fail "90 was written as $(state font_size) before Enter"
xdotool key Return
wait_for has_state font_size 72 || fail "Enter on 90 wrote $(state font_size), not 72"
capture "$work/settings_changed.png"

xdotool mousemove $(centre reset_all) sleep 0.3 click 1
wait_for has_state soft_wrap 1 || fail "Reset All left soft wrap at $(state soft_wrap)"
wait_for has_state font_size 14 || fail "Reset All left the font size at $(state font_size)"
wait_for has_state reset_all none || fail "Reset All is still shown after resetting"

# The search narrows the page to the theme row: the switch goes.
xdotool mousemove $(centre search_field) click 1
xdotool type --delay 40 theme
wait_for has_state search theme || fail "the search field holds \"$(state search)\", not theme"
wait_for has_state soft_wrap_switch none || fail "the soft wrap row is still drawn under the search"
capture "$work/settings_search.png"
[[ -n "${E2E_SHOTS:-}" ]] && cp "$work/settings_changed.png" "$work/settings_search.png" "$E2E_SHOTS/"
echo "ok"
