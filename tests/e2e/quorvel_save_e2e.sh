#!/usr/bin/env bash
# Saving an edited note whose heading tags stand off column 77 with a heading
# folded: Tab folds "* Two", ctrl-x ctrl-s realigns the tags of all three headings on
# disk, and the fold stays closed, in the report and on screen (the lowest
# drawn line of the editor is where five lines end, not seven).
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_save_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1" $'* One :a:\nbody one\n* Two :b:\nbody two\nmore two\n* Three :c:\nbody three\n'
IFS=, read -r wx wy _ _ <<<"$(state window)"
focus_editor
IFS=, read -r ex ey ew eh <<<"$(state editor)"

# The bottom edge of the ink in the editor, in screen pixels.
ink_bottom() {
  convert "$1" -crop "${ew}x${eh}+$((wx + ex))+$((wy + ey))" +repage -colorspace gray -threshold 50% -negate \
    -trim -format '%[fx:page.y + h]' info: 2>/dev/null
}
shot open
all_lines=$(ink_bottom "$work/open.png")

# An edit in the first body line: a save with no edits writes nothing.
xdotool key Down
xdotool type --delay 40 "x"
wait_for has_state dirty 1 || fail "typing did not make the note dirty"
xdotool key Down Tab
folded() { load_state; [[ " ${reported[folds]-} " == *" 2 "* ]]; }
wait_for folded || fail "Tab did not fold the second heading: folds '$(state folds)'"

xdotool key ctrl+x ctrl+s
aligned='^\* One {60,}:a:$'
saved() { head -1 "$work/home/notes/a.org" | grep -Eq "$aligned"; }
wait_for saved || fail "a.org was not saved with its tags aligned: $(cat "$work/home/notes/a.org")"
for line in 1 3 6; do
  [[ "$(sed -n "${line}p" "$work/home/notes/a.org" | wc -c)" == 78 ]] ||
    fail "line $line of a.org does not end in column 77: $(sed -n "${line}p" "$work/home/notes/a.org")"
done
[[ " $(state folds) " == *" 2 "* ]] || fail "the save opened the fold: folds '$(state folds)'"
[[ "$(state cursor_line)" == 2 ]] || fail "the save moved the cursor to line $(state cursor_line)"

# On screen: two lines fewer than the unfolded note.
five_lines() { shot saved && (( $(ink_bottom "$work/saved.png") < all_lines - 20 )); }
wait_for five_lines || fail "the fold is drawn open after the save: ink ends at $(ink_bottom "$work/saved.png"), unfolded $all_lines"
echo "ok"
