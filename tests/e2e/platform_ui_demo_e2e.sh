#!/usr/bin/env bash
# Starts the UI layer's demo on its own virtual X server, types into its text
# box and clicks its button with xdotool, and checks what it reports and what
# a screenshot of the screen shows. Then it switches the server to a German
# layout and checks that keys are read with it.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" demo

IFS=, read -r bx by bw bh <<<"$(state button)"
IFS=, read -r tx ty tw th <<<"$(state textbox)"
bcx=$((bx + bw / 2)); bcy=$((by + 4))

pixel() { local p; p=$(convert "$1" -format "%[hex:p{$2,$3}]" info:); echo "${p:0:6}"; }
# The darkest grey level (0..1) inside the text box's padding.
darkest() { convert "$1" -crop "$((tw - 16))x$((th - 16))+$((tx + 8))+$((ty + 8))" -colorspace gray -format '%[fx:minima]' info:; }

# The state is written while painting; the frame reaches the screen just after.
before_ok() { capture "$work/before.png" && [[ "$(pixel "$work/before.png" "$bcx" "$bcy")" == "2563EB" ]]; }
wait_for before_ok || fail "button not blue before the click: $(pixel "$work/before.png" "$bcx" "$bcy")"

# Without a window manager the keyboard follows the pointer: put it on the text box.
xdotool mousemove "$((tx + tw / 2))" "$((ty + th / 2))" click 1
xdotool type --delay 40 "hello world"
wait_for has_state text "hello world" || fail "typed text did not arrive: $(state text)"

xdotool mousemove "$bcx" "$((by + bh / 2))" click 1
wait_for has_state clicks 1 || fail "the click did not arrive"

# The frame after the click may still be on its way to the screen.
after_ok() { capture "$work/after.png" && [[ "$(pixel "$work/after.png" "$bcx" "$bcy")" == "16A34A" ]]; }
wait_for after_ok || fail "button not green after the click"

before_ink=$(darkest "$work/before.png")
after_ink=$(darkest "$work/after.png")
awk -v b="$before_ink" -v a="$after_ink" 'BEGIN { exit !(b > 0.9 && a < 0.4) }' ||
  fail "no text ink in the text box (before $before_ink, after $after_ink)"

# A German layout, switched while the demo runs: Shift+7 is "/" (which is
# bound, so it types nothing) and AltGr+Q types "@", never an alt chord.
setxkbmap de || fail "setxkbmap de failed"
xdotool mousemove "$((tx + tw / 2))" "$((ty + th / 2))" click 1
xdotool key shift+7
wait_for has_state key "/" || fail "Shift+7 on a German layout did not arrive as \"/\": $(state key)"
wait_for has_state slashes 1 || fail "the binding on \"/\" did not fire"
xdotool key ISO_Level3_Shift+q
wait_for has_state key "@" || fail "AltGr+Q on a German layout did not arrive as \"@\": $(state key)"
wait_for has_state text "hello world@" || fail "AltGr+Q did not type \"@\": $(state text)"
# Left Alt stays Meta, and a chord types nothing.
xdotool key alt+q
wait_for has_state key "alt-q" || fail "left Alt+Q is not alt-q: $(state key)"
xdotool key z
wait_for has_state text "hello world@z" || fail "Alt+Q typed or the next key was lost: $(state text)"
[[ "$(state slashes)" == 1 ]] || fail "\"/\" fired again"
echo "ok"
