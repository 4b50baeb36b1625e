#!/usr/bin/env bash
# Starts the selection demo on its own virtual X server, drags with xdotool
# from the second piece of text to the fourth, copies with ctrl-c and checks
# the copied text (the covered pieces in order) and that a covered piece is
# shaded on screen; then drags past the bottom of the list and checks that the
# list scrolls while the pointer is held there.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "selection demo"

piece() { state "piece.$1"; }
laid_out() { load_state; [[ -n "${reported[piece.3]-}" ]]; }
wait_for laid_out || fail "the pieces were not laid out"
IFS=, read -r x1 y1 w1 h1 <<<"$(piece 1)"
IFS=, read -r x2 y2 w2 h2 <<<"$(piece 2)"
IFS=, read -r x3 y3 w3 h3 <<<"$(piece 3)"

# The mean colour of a region of a screenshot, as "r g b" in 0..1.
mean() { convert "$1" -crop "$4x$5+$2+$3" -resize 1x1\! -format '%[fx:r] %[fx:g] %[fx:b]' info:; }
capture "$work/before.png"
before=$(mean "$work/before.png" "$((x2 + w2 - 40))" "$((y2 + 4))" 30 "$((h2 - 8))")

xdotool mousemove "$((x1 + 20))" "$((y1 + 10))" mousedown 1
xdotool mousemove "$((x3 + 40))" "$((y3 + 10))"
xdotool mousemove "$((x3 + 60))" "$((y3 + 12))" mouseup 1
xdotool key ctrl+c
expected='Paragraph 2 of the notes.\nParagraph 3 of the notes.\nParagraph 4 of the notes.'
wait_for has_state copied "$expected" || fail "copied '$(state copied)', not the three covered pieces"

# The piece in the middle is shaded blue now (its right end holds no text).
shaded() {
  capture "$work/after.png" || return 1
  read -r r g b <<<"$(mean "$work/after.png" "$((x2 + w2 - 40))" "$((y2 + 4))" 30 "$((h2 - 8))")"
  awk -v r="$r" -v b="$b" 'BEGIN { exit !(b > 0.9 && r < 0.75) }'
}
wait_for shaded || fail "the covered piece is not shaded (before: $before)"

# Held below the list (it ends at 320), the drag scrolls it.
IFS=, read -r x0 y0 w0 h0 <<<"$(piece 0)"
xdotool mousemove "$((x0 + 20))" "$((y0 + 10))" mousedown 1
xdotool mousemove "$((x0 + 20))" 370
scrolled() { load_state; IFS=, read -r _ top _ _ <<<"${reported[piece.0]-}"; [[ "$top" -lt "$((y0 - 100))" ]]; }
wait_for scrolled || fail "the list did not scroll while the drag was held below it"
xdotool mouseup 1
echo "ok"
