#!/usr/bin/env bash
# The desktop's display scale: with "Xft.dpi: 192" in the X server's resources
# (loaded with xrdb) the program draws at 2×. Its first window is 1800 × 1400
# screen pixels (900 × 700 at 1×) and the report says "scale=2" and gives its
# bounds in screen pixels; the note's text covers twice the width and height
# it covers at 1×; a click on a menu title, at the reported bounds, opens that
# menu. The window made larger, state.json keeps its size in logical pixels.
# GDK_SCALE=2 alone draws at 2× too.
#   quorvel_scale_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
XVFB_SCREEN=2400x1800x24
start_display
command -v xrdb >/dev/null || fail "xrdb is not installed"
# The server forgets its resources when its last client leaves: one waits here
# for a window that never comes, so that they stay between the program's runs.
xdotool search --sync --name "no window is called so" >/dev/null 2>&1 &
holder_pid=$!
trap 'kill "$holder_pid" 2>/dev/null || true; cleanup' EXIT

note=$'* Heading one\nSome text of a.org, long enough to measure\n** TODO Second heading\n- an item\n'
# The box of the note's ink inside the editor, as "width height".
text_box() {
  local wx wy ex ey ew eh
  IFS=, read -r wx wy _ _ <<<"$(state window)"
  IFS=, read -r ex ey ew eh <<<"$(state editor)"
  shot "text_$1"
  convert "$work/text_$1.png" -crop "${ew}x${eh}+$((wx + ex))+$((wy + ey))" +repage -colorspace gray \
    -threshold 60% -negate -trim -format '%w %h' info:
}
quit_quorvel() {
  focus_editor
  xdotool key ctrl+x ctrl+c
  wait_for not demo_running || fail "ctrl+x ctrl+c did not end the program"
  rm -f "$work/state"  # the next start writes its own
}
shown_at() { load_state; [[ "${reported[scale]-}" == "$1" && -n "${reported[editor]-}" ]]; }

# At 1×: the size of the text to compare with.
start_quorvel "$1" "$note"
wait_for shown_at 1 || fail "no scale 1 reported: $(state scale)"
focus_editor
read -r w1 h1 <<<"$(text_box 1)"
quit_quorvel

# At 2× from the X resources.
echo "Xft.dpi: 192" | xrdb -merge
rm -f "$(config state.json)"
start_quorvel "$1" "$note"
wait_for shown_at 2 || fail "the report does not say scale 2: $(state scale)"
IFS=, read -r _ _ ww wh <<<"$(state window)"
[[ "$ww,$wh" == 1800,1400 ]] || fail "the window is $ww x $wh screen pixels, not 1800 x 1400"
read -r gw gh <<<"$(xdotool getwindowgeometry "$(quorvel_window)" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')"
[[ "$gw,$gh" == 1800,1400 ]] || fail "the X window is $gw x $gh"
focus_editor
read -r w2 h2 <<<"$(text_box 2)"
twice() { awk -v a="$1" -v b="$2" 'BEGIN { r = b / a; exit !(r > 1.8 && r < 2.2) }'; }
twice "$w1" "$w2" && twice "$h1" "$h2" || fail "the text is ${w2}x${h2} at 2x, ${w1}x${h1} at 1x"

# Hit boxes are where the report says, in screen pixels.
click_reported menu.File || fail "no File menu reported"
wait_for has_state menu_open File || fail "a click on the File title did not open it: $(state menu_open)"
xdotool key Escape
wait_for has_state menu_open "" || fail "Escape did not close the menu"

# Made larger on screen, it is remembered in logical pixels.
xdotool windowsize --sync "$(quorvel_window)" 2000 1600
wait_for has_state window "$(IFS=, read -r x y _ _ <<<"$(state window)"; echo "$x,$y,2000,1600")" ||
  fail "the window did not take its new size: $(state window)"
quit_quorvel
grep -q '"window_width": 1000' "$(config state.json)" && grep -q '"window_height": 800' "$(config state.json)" ||
  fail "state.json does not hold 1000 x 800: $(cat "$(config state.json)")"

# GDK_SCALE alone, the resources back at 96 dpi.
echo "Xft.dpi: 96" | xrdb -merge
rm -f "$(config state.json)"
GDK_SCALE=2 start_quorvel "$1" "$note"
wait_for shown_at 2 || fail "GDK_SCALE=2 did not draw at 2x: $(state scale)"
echo "PASS"
