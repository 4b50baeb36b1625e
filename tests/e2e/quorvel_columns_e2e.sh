#!/usr/bin/env bash
# The column view of quorvel: ctrl-c ctrl-x ctrl-c shows the note's headings
# as a table; a click on an Effort cell edits it (tinted while it does),
# typing and Enter write the value into the note, and a save puts both edited
# drawers on disk. The first edit adds a drawer above the second heading, so
# the second edit checks that the panel follows the moved heading. A TODO
# cell does not edit; what is typed after a click there reaches the editor.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_columns_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
note=$'#+COLUMNS: %20ITEM %TODO %Effort\n* Heading one\nSome text\n** TODO Second heading\n:PROPERTIES:\n:Effort: 1:00\n:END:\n'
start_quorvel "$1" "$note"
file="$work/home/notes/a.org"

IFS=, read -r wx wy ww wh <<<"$(state window)"
# click KEY: a left click in the middle of the reported bounds of KEY.
click() {
  local b
  b="$(state "$1")"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))" click 1
}
# mean CHANNEL KEY: the mean of a colour channel (0 to 1) over the bounds of KEY in the last shot.
mean() {
  local b
  b="$(state "$2")"
  IFS=, read -r bx by bw bh <<<"$b"
  convert "$work/$3.png" -crop "$((bw - 4))x$((bh - 4))+$((wx + bx + 2))+$((wy + by + 2))" +repage \
    -format "%[fx:mean.$1]" info:
}
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
[[ -z "$(state column-view)" ]] || fail "the column view is shown at start"

xdotool key ctrl+c ctrl+x ctrl+c
shown() { load_state; [[ -n "${reported[column-view]-}" && -n "${reported[cv-1-2]-}" ]]; }
wait_for shown || fail "ctrl-c ctrl-x ctrl-c did not show the column view"
shot columns
IFS=, read -r cx cy cw ch <<<"$(state column-view)"
inked "$work/columns.png" "$((wx + cx))" "$((wy + cy))" "$cw" "$ch" || fail "the column view shows no text"

# edit CELL TEXT: clicks the cell, replaces its value by TEXT and presses Enter.
edit() {
  click "$1" || fail "no cell $1"
  pause 0.3
  xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 50 "$2"
}
edit cv-0-2 "0:15"
pause 0.3
shot editing
# The edited cell is tinted yellow: less blue than red.
awk -v r="$(mean r cv-0-2 editing)" -v b="$(mean b cv-0-2 editing)" 'BEGIN { exit !(r - b > 0.05) }' ||
  fail "the edited cell is not tinted: red $(mean r cv-0-2 editing), blue $(mean b cv-0-2 editing)"
xdotool key Return
first_written() { load_state; [[ "${reported[text]-}" == *'* Heading one\n:PROPERTIES:\n:Effort: 0:15\n:END:\n'* ]]; }
wait_for first_written || fail "the first cell edit did not reach the note: $(state text)"
[[ "$(state dirty)" == 1 ]] || fail "the note is not dirty after a cell edit"

edit cv-1-2 "2:30"
xdotool key Return
second_written() { load_state; [[ "${reported[text]-}" == *':Effort: 2:30'* && "${reported[text]-}" != *':Effort: 1:00'* ]]; }
wait_for second_written || fail "the second cell edit did not reach the note: $(state text)"

# A TODO cell does not edit: what is typed after a click there is not lost in
# the panel but goes to the editor, and the heading keeps its keyword.
click cv-1-1 || fail "no TODO cell"
pause 0.3
xdotool type --delay 50 "zz"
typed_in_editor() { load_state; [[ "${reported[text]-}" == *zz* ]]; }
wait_for typed_in_editor || fail "the keys typed after a click on a TODO cell were lost: $(state text)"
[[ "$(state text)" == *'** TODO Second heading'* && "$(state text)" != *':TODO:'* ]] ||
  fail "a TODO cell took typing: $(state text)"

xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "ctrl-x ctrl-s did not save"
# The cell edits left the editor's cursor where it was, at the start of the note.
expected=$'zz#+COLUMNS: %20ITEM %TODO %Effort\n* Heading one\n:PROPERTIES:\n:Effort: 0:15\n:END:\nSome text\n** TODO Second heading\n:PROPERTIES:\n:Effort: 2:30\n:END:\n'
[[ "$(cat "$file"; echo .)" == "$expected." ]] || fail "the saved note is not as expected: $(cat "$file")"
shot saved
echo "ok"
