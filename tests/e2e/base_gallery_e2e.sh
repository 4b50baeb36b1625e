#!/usr/bin/env bash
# Starts the base widget gallery on its own virtual X server, clicks its check
# box and its switch with xdotool, and checks that they report the new values,
# that the pixels where they are drawn changed, and that the screen is not blank.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" gallery

IFS=, read -r cx cy cw ch <<<"$(state checkbox)"
IFS=, read -r sx sy sw sh <<<"$(state switch)"
[[ "$cw" -gt 0 && "$sw" -gt 0 ]] || fail "check box or switch not laid out"

# The mean colour of a region of a screenshot, as "r g b" in 0..1.
mean() { convert "$1" -crop "$4x$5+$2+$3" -resize 1x1\! -format '%[fx:r] %[fx:g] %[fx:b]' info:; }
differs() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); d = 0;
  for (i = 1; i <= 3; i++) d += (x[i] - y[i]) ^ 2; exit !(d > 0.0004) }'; }

# The state is written while painting; the frame reaches the screen just after.
# Not blank: many colours and real contrast.
not_blank() {
  capture "$work/before.png" || return 1
  read -r colours spread <<<"$(convert "$work/before.png" -format '%k ' -write info: \
    -colorspace gray -format '%[fx:standard_deviation]' info:)"
  [[ "$colours" -gt 16 ]] && awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }'
}
wait_for not_blank || fail "the screenshot is blank ($colours colours, deviation $spread)"

# Without a window manager the pointer gives the window the input.
xdotool mousemove "$((cx + 9))" "$((cy + ch / 2))" click 1
wait_for has_state checked 1 || fail "the check box click did not arrive"
xdotool mousemove "$((sx + 20))" "$((sy + sh / 2))" click 1
wait_for has_state switched 1 || fail "the switch click did not arrive"

# The switch thumb slides for 150 ms; give the frames time to reach the screen.
check_before=$(mean "$work/before.png" "$cx" "$cy" 20 "$ch")
switch_before=$(mean "$work/before.png" "$sx" "$sy" 42 "$sh")
changed() {
  capture "$work/after.png" &&
    differs "$check_before" "$(mean "$work/after.png" "$cx" "$cy" 20 "$ch")" &&
    differs "$switch_before" "$(mean "$work/after.png" "$sx" "$sy" 42 "$sh")"
}
wait_for changed || fail "the check box or the switch looks the same after the clicks"
echo "ok"
