#!/usr/bin/env bash
# Starts the component gallery on its own virtual X server and checks that it
# is drawn inside its window root: a screen corner has the theme's background,
# tab and shift-tab move the focus between its two buttons, the mouse wheel
# scrolls its notes area, an icon has ink in its box, a hovered button shows
# its tooltip below it after half a second, and a click checks the checkbox.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "component gallery"

# The colour of one pixel of a screenshot, as "#rrggbb".
pixel() { local p; p=$(convert "$1" -crop "1x1+$2+$3" -depth 8 -format '#%[hex:p{0,0}]' info:); p=${p,,}; echo "${p:0:7}"; }

background=$(state background)
[[ "$background" =~ ^#[0-9a-f]{6}$ ]] || fail "no background colour reported"
corner_is_background() {
  capture "$work/shot.png" || return 1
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
scrolled() { load_state; [[ "${reported[row_top]-}" -lt "$top" ]]; }
wait_for scrolled || fail "the wheel did not scroll the notes (row top $(state row_top), was $top)"
# The mean colour of a region of a screenshot, as "r g b" in 0..1, and whether two differ.
mean() { convert "$1" -crop "$4x$5+$2+$3" -resize 1x1\! -format '%[fx:r] %[fx:g] %[fx:b]' info:; }
differs() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); d = 0;
  for (i = 1; i <= 3; i++) d += (x[i] - y[i]) ^ 2; exit !(d > 0.0004) }'; }

# Ink in the first icon's box: darker than the background around it.
IFS=, read -r ix iy iw ih <<<"$(state icon)"
[[ "$iw" -gt 0 ]] || fail "the icons are not laid out"
capture "$work/icons.png"
differs "$(mean "$work/icons.png" "$ix" "$iy" "$iw" "$ih")" "$(mean "$work/icons.png" 3 3 4 4)" ||
  fail "the first icon's box at $ix,$iy shows no ink"

# Hover the second button past the tooltip delay: a panel appears below it.
IFS=, read -r sx sy sw sh <<<"$(state second)"
xdotool mousemove 700 500
pause 0.8
capture "$work/before-tip.png"
below_before=$(mean "$work/before-tip.png" "$sx" "$((sy + sh + 6))" 100 20)
xdotool mousemove "$((sx + sw / 2))" "$((sy + sh / 2))"
pause 1.2
tooltip_shown() {
  capture "$work/tip.png" && differs "$below_before" "$(mean "$work/tip.png" "$sx" "$((sy + sh + 6))" 100 20)"
}
wait_for tooltip_shown || fail "no tooltip below the hovered button"

IFS=, read -r cx cy cw ch <<<"$(state checkbox)"
xdotool mousemove "$((cx + 8))" "$((cy + ch / 2))" click 1
wait_for has_state checked 1 || fail "the checkbox click did not arrive"
echo "ok"
