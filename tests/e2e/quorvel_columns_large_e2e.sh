#!/usr/bin/env bash
# The column view of quorvel on a note of 3,000 headings whose drawers line
# their values up: with the view shown, typing in the middle of the note
# lands in full; a click on an Effort cell shows the old value selected, what
# is typed replaces it and Enter writes it in place, so the drawer stays lined
# up, the editor's cursor and the lines in view stay where they were, and a
# save puts the value on disk. A screenshot shows the table with its
# scrollbar and the editor below it.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_columns_large_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
note=$(awk 'BEGIN {
  printf "#+COLUMNS: %%30ITEM %%TODO %%Effort\n"
  for (i = 0; i < 3000; i++) {
    printf "* %sHeading %d\n:PROPERTIES:\n:EFFORT:   1:00\n:OWNER:    ann\n:END:\n", (i % 3 == 0 ? "TODO " : ""), i
    printf "Some prose of heading %d, a line as long as a real one tends to be.\n\n", i
  }
}')
start_quorvel "$1" "$note"
file="$work/home/notes/a.org"
focus_editor

# Into the middle of the note, away from the headings the table shows first.
for _ in $(seq 60); do xdotool key Next; done
xdotool key End
in_middle() { load_state; (( ${reported[cursor_line]-0} > 1000 )); }
wait_for in_middle || fail "Page Down did not move into the note: line $(state cursor_line)"

xdotool key ctrl+c ctrl+x ctrl+c
shown() { load_state; [[ -n "${reported[column-view]-}" && -n "${reported[cv-2-2]-}" ]]; }
wait_for shown || fail "ctrl-c ctrl-x ctrl-c did not show the column view"

# Typing with the view shown: every key arrives.
cursor0=$(state cursor)
xdotool type --delay 20 "abcdefghijklmnopqrst"
typed() { load_state; [[ "${reported[cursor]-}" == "$((cursor0 + 20))" ]]; }
wait_for typed || fail "typing with the column view shown lost keys: cursor $(state cursor), was $cursor0"
pause 1

cursor=$(state cursor)
drawn=$(state drawn_lines)
[[ -n "$drawn" ]] || fail "the editor reports no drawn lines"
click_reported cv-2-2 || fail "no Effort cell of the third heading"
pause 0.3
shot editing
# The old value is selected: typing replaces it.
xdotool type --delay 50 "2:45"
xdotool key Return
pause 0.5
edited() { load_state; [[ "${reported[dirty]-}" == 1 && "${reported[cursor]-}" == "$cursor" ]]; }
wait_for edited || fail "the cell edit moved the cursor: $(state cursor), was $cursor"
[[ "$(state drawn_lines)" == "$drawn" ]] || fail "the cell edit moved the editor: lines $(state drawn_lines), were $drawn"

xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "ctrl-x ctrl-s did not save"
grep -q $'^\* Heading 2$' "$file" || fail "the third heading is gone from disk"
expected=$'* Heading 2\n:PROPERTIES:\n:EFFORT:   2:45\n:OWNER:    ann\n:END:'
[[ "$(grep -A4 '^\* Heading 2$' "$file")" == "$expected" ]] ||
  fail "the edited drawer on disk is not as expected: $(grep -A4 '^\* Heading 2$' "$file")"
[[ "$(grep -c '^:EFFORT:   1:00$' "$file")" == 2999 ]] || fail "other drawers changed on disk"
grep -q 'abcdefghijklmnopqrst' "$file" || fail "the typed text is not on disk"
shot saved
IFS=, read -r wx wy _ _ <<<"$(state window)"
IFS=, read -r cx cy cw ch <<<"$(state column-view)"
inked "$work/saved.png" "$((wx + cx))" "$((wy + cy))" "$cw" "$ch" || fail "the column view shows no text"
echo "ok"
