#!/usr/bin/env bash
# Starts the component gallery's rich text section on its own virtual X
# server and checks its screenshot: the code block is drawn on the code
# background, the table's frame has border lines, and the heading's ink is
# taller than a line of body text.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
mkdir -p "$work/home"
HOME="$work/home" "$1" --section rich-text --state "$work/state" >"$work/demo.log" 2>&1 &
demo_pid=$!
# Its first frame shapes every text and may take a while on a busy machine.
wait_for test -s "$work/state" || fail "the rich text section did not draw"

# The colour of one pixel of a screenshot, as "r g b" in 0..255, and whether it is near a "#rrggbb" colour.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
near() {
  local r g b x y z
  read -r x y z <<<"$1"
  r=$((16#${2:1:2})); g=$((16#${2:3:2})); b=$((16#${2:5:2}))
  (( (x - r) * (x - r) + (y - g) * (y - g) + (z - b) * (z - b) <= 100 ))
}
# The height of the ink in a region: the rows whose pixels differ from the region's corner.
ink_height() { convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz 15% -trim -format '%h' info:; }

IFS=, read -r hx hy hw hh <<<"$(state heading)"
IFS=, read -r px py pw ph <<<"$(state paragraph)"
IFS=, read -r cx cy cw ch <<<"$(state code)"
IFS=, read -r tx ty tw th <<<"$(state table)"
[[ "$hw" -gt 0 && "$cw" -gt 0 && "$tw" -gt 0 ]] || fail "the blocks are not laid out"
code_background=$(state code_background)
border=$(state border)

drawn() {
  capture "$work/shot.png" || return 1
  near "$(pixel "$work/shot.png" "$((cx + 4))" "$((cy + 4))")" "$code_background"
}
wait_for drawn || fail "the code block at $cx,$cy is $(pixel "$work/shot.png" "$((cx + 4))" "$((cy + 4))"), not $code_background"

# The table frame's left and top border lines.
near "$(pixel "$work/shot.png" "$tx" "$((ty + th / 3))")" "$border" ||
  fail "no border line at the table's left edge ($(pixel "$work/shot.png" "$tx" "$((ty + th / 3))"), not $border)"
# A line at a fractional position spreads over two pixel rows.
top_line() { near "$(pixel "$work/shot.png" "$((tx + tw / 2))" "$1")" "$border"; }
top_line "$ty" || top_line "$((ty + 1))" || top_line "$((ty - 1))" ||
  fail "no border line at the table's top ($(pixel "$work/shot.png" "$((tx + tw / 2))" "$ty"), not $border)"

heading_ink=$(ink_height "$work/shot.png" "$hx" "$hy" "$hw" "$hh")
body_ink=$(ink_height "$work/shot.png" "$px" "$py" "$pw" 18)
[[ "$heading_ink" -gt "$body_ink" ]] || fail "the heading's ink ($heading_ink px) is not taller than body text ($body_ink px)"
cp "$work/shot.png" "${RICH_TEXT_SHOT:-/dev/null}" 2>/dev/null || true
echo "ok"
