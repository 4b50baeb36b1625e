#!/usr/bin/env bash
# The find-and-replace bar of the main window's editor: Ctrl+Alt+F opens it with
# the selected word as its query and counts the matches (drawn, inked where it
# is reported); Enter moves to the next; Alt+% shows the replace field;
# "Replace" replaces the current match and "Replace All" the others; Escape
# closes the bar and gives the keys back to the note, which is saved with the
# replacements and what was typed after them.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_find_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1" $'cat\ncat two\nCat three\ndog four\n'
note="$work/home/notes/a.org"

IFS=, read -r wx wy ww wh <<<"$(state window)"
focus_editor
click_on() {
  local b
  b="$(state "$1")"
  [[ -n "$b" ]] || fail "no $1 is reported"
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))" click 1
}

# The first line selected, then Ctrl+Alt+F: it is the query, matched in any case.
xdotool key ctrl+Home shift+End ctrl+alt+f
wait_for has_state find_label 1/3 || fail "Ctrl+Alt+F on the selected \"cat\" counts $(state find_label), not 1/3"
wait_for has_state editor_focus query || fail "the find field did not take the keys: $(state editor_focus)"
IFS=, read -r px py pw ph <<<"$(state search-panel)"
shot find
inked "$work/find.png" "$((wx + px))" "$((wy + py))" "$((pw / 3))" "$ph" || fail "no query drawn in the find bar"
xdotool key Return
wait_for has_state find_label 2/3 || fail "Enter in the find field gave $(state find_label), not 2/3"

# Alt+% in the bar: the replace field, which takes the keys.
xdotool key alt+percent
wait_for has_state editor_focus replace || fail "Alt+% did not focus the replace field: $(state editor_focus)"
wait_for reports replace-one || fail "no Replace button"
xdotool type --delay 40 bird
click_on replace-one
one() { load_state; [[ "${reported[text]-}" == 'cat\nbird two\nCat three\ndog four\n' ]]; }
wait_for one || fail "Replace did not replace the second match: $(state text)"
wait_for has_state find_label 2/2 || fail "after one replacement the bar counts $(state find_label), not 2/2 (the next match)"
click_on replace-all
all() { load_state; [[ "${reported[text]-}" == 'bird\nbird two\nbird three\ndog four\n' ]]; }
wait_for all || fail "Replace All left $(state text)"
wait_for has_state find_label 0/0 || fail "no matches left, yet the bar counts $(state find_label)"
shot replaced

# Escape from the replace field closes the bar; typing goes into the note again.
xdotool key Escape
wait_for has_state find_label none || fail "Escape left the find bar open"
wait_for not reports search-panel || fail "the find bar is still drawn"
wait_for has_state editor_focus editor || fail "Escape did not give the keys back to the editor: $(state editor_focus)"
xdotool key ctrl+End
xdotool type --delay 40 "end"
typed() { load_state; [[ "${reported[text]-}" == 'bird\nbird two\nbird three\ndog four\nend' ]]; }
wait_for typed || fail "typing after Escape gave $(state text)"
xdotool key ctrl+x ctrl+s
wait_for has_state dirty 0 || fail "ctrl-x ctrl-s did not save"
printf 'bird\nbird two\nbird three\ndog four\nend' >"$work/expected.org"
cmp -s "$note" "$work/expected.org" || fail "the saved note holds $(od -c "$note" | head)"
shot done
echo "ok"
