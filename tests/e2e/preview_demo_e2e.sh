#!/usr/bin/env bash
# Starts the preview demo on its own virtual X server and checks its
# screenshot: the heading's ink, the tag pill in its colour, a formula with ink
# inside its image box and the striped table row. Then drags across the two
# paragraphs, copies with Ctrl+Alt+c and checks both paragraphs' text on the
# clipboard, and clicks the footnote reference, which the demo's link handler
# must receive as "org-fnote://def/1".
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "preview demo"

ready() {
  load_state
  [[ -n "${reported[heading]-}" && -n "${reported[tag]-}" && -n "${reported[formula]-}" && -n "${reported[stripe]-}" &&
     -n "${reported[paragraph2]-}" && -n "${reported[footnote_ref]-}" ]]
}
# The conversion and the formula's rendering may take a while on a busy machine.
wait_for ready || fail "the preview did not show the note's heading, tag, formula, table and paragraphs"

pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
near() {
  local r g b x y z
  read -r x y z <<<"$1"
  r=$((16#${2:1:2})); g=$((16#${2:3:2})); b=$((16#${2:5:2}))
  (( (x - r) * (x - r) + (y - g) * (y - g) + (z - b) * (z - b) <= ${3:-100} ))
}
# The darkest pixel's lightness (0..255) in a region.
darkest() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:int(255*minima)]' info:; }

IFS=, read -r hx hy hw hh <<<"$(state heading)"
IFS=, read -r tx ty tw th <<<"$(state tag)"
IFS=, read -r fx fy fw fh <<<"$(state formula)"
IFS=, read -r sx sy sw sh <<<"$(state stripe)"
stripe_color=$(state stripe_color)

drawn() {
  capture "$work/shot.png" || return 1
  near "$(pixel "$work/shot.png" "$((tx + 2))" "$((ty + th / 2))")" "#c0392b" 300
}
wait_for drawn || fail "the tag pill at $tx,$ty is $(pixel "$work/shot.png" "$((tx + 2))" "$((ty + th / 2))"), not #c0392b"
[[ "$(darkest "$work/shot.png" "$hx" "$hy" "$hw" "$hh")" -lt 100 ]] || fail "no ink in the heading at $hx,$hy"
[[ "$(darkest "$work/shot.png" "$fx" "$fy" "$fw" "$fh")" -lt 100 ]] || fail "no ink inside the formula's box at $fx,$fy"
near "$(pixel "$work/shot.png" "$((sx + sw - 20))" "$((sy + sh / 2))")" "$stripe_color" 50 ||
  fail "the striped row at $sx,$sy is $(pixel "$work/shot.png" "$((sx + sw - 20))" "$((sy + sh / 2))"), not $stripe_color"
cp "$work/shot.png" "${PREVIEW_SHOT:-/dev/null}" 2>/dev/null || true

# A drag from the start of the first paragraph to the end of the second, then Ctrl+Alt+c.
IFS=, read -r ax ay aw ah <<<"$(state paragraph1)"
IFS=, read -r bx by bw bh <<<"$(state paragraph2)"
# A person copies what they see selected: Ctrl+Alt+c waits for the frame that
# draws the selection to the second paragraph's end (its last pixels change).
capture "$work/unselected.png" || fail "no screenshot before the drag"
end_x=$((bx + bw - 3)) end_y=$((by + 1))
unselected=$(pixel "$work/unselected.png" "$end_x" "$end_y")
selection_drawn() { capture "$work/selected.png" && [[ "$(pixel "$work/selected.png" "$end_x" "$end_y")" != "$unselected" ]]; }
xdotool mousemove "$((ax + 1))" "$((ay + ah / 2))" mousedown 1
xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))"
xdotool mousemove "$((bx + bw + 20))" "$((by + bh / 2))" mouseup 1
wait_for selection_drawn || fail "the drag's selection was not drawn to the end of the second paragraph"
xdotool key ctrl+alt+c
expected='First paragraph of the note, with a footnote[1] in it.\nSecond paragraph of the note, below the first.'
wait_for has_state clipboard "$expected" || fail "the clipboard holds '$(state clipboard)', not both paragraphs"

# A click elsewhere ends the selection; then the footnote reference.
xdotool mousemove 600 500 click 1
IFS=, read -r nx ny <<<"$(state footnote_ref)"
xdotool mousemove "$nx" "$ny" click 1
wait_for has_state link "org-fnote://def/1" || fail "the link handler got '$(state link)', not org-fnote://def/1"
echo "ok"
