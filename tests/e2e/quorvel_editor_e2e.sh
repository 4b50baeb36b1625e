#!/usr/bin/env bash
# The Org editor of quorvel as a person writing notes meets it. The restored
# note says "#+STARTUP: overview": its headings come up folded. Far down the
# note ctrl-c ctrl-t marks a heading TODO without the view going back to the
# top (the cursor's line is drawn); scrolled away with the wheel, a key typed
# brings the view back to the cursor; that edit, and typing on the heading, keep
# the fold of the heading above closed; shift-alt-right demotes that subtree;
# shift-left selects text; Return in a table goes to a new row; the date
# picker closed with Escape gives the keys back to the text. A screenshot shows
# the edited heading's line drawn.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_editor_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
note="#+TITLE: A long note
#+STARTUP: overview
"
for i in $(seq 1 120); do note+="* Heading $i
body $i
"; done
start_quorvel "$1" "$note"

IFS=, read -r wx wy ww wh <<<"$(state window)"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# The start-up visibility folds every heading of the note reopened at start.
folded() { load_state; [[ " ${reported[folds]-} " == *" 2 "* && " ${reported[folds]-} " == *" 240 "* ]]; }
wait_for folded || fail "the overview was not applied at start-up: folds '$(state folds)'"

# Far down: the cursor on heading 60 (line 120), the command keeps it in view.
# From the top (line 0) Down goes to line 1, then from heading to heading
# (lines 2, 4, ...): 55 keys in a burst reach heading 54 (line 108), and the
# last six go one at a time, each waited for, so that a slow build, whose
# keys queue up, cannot be sent past the heading.
xdotool key ctrl+Home
wait_for has_state cursor_line 0 || fail "ctrl+Home did not go to the top: line $(state cursor_line)"
xdotool key --delay 15 --repeat 55 Down
wait_for has_state cursor_line 108 || fail "55 times Down did not reach heading 54: line $(state cursor_line)"
for line in 110 112 114 116 118 120; do
  xdotool key Down
  wait_for has_state cursor_line "$line" || fail "the cursor did not reach heading $((line / 2)): line $(state cursor_line)"
done
xdotool key ctrl+c ctrl+t
todo() { load_state; [[ "${reported[text]-}" == *'\n* TODO Heading 60\n'* ]]; }
wait_for todo || fail "C-c C-t did not mark heading 60"
# Heading 60 is the line that ends the fold of heading 59, which stays closed.
fold_59() { load_state; [[ " ${reported[folds]-} " == *" 118 "* ]]; }
fold_59 || fail "marking heading 60 opened the fold of heading 59: folds '$(state folds)'"
in_view() {
  load_state
  local first end
  IFS=, read -r first end <<<"${reported[drawn_lines]-0,0}"
  (( first > 0 && first <= 120 && 120 < end ))
}
wait_for in_view || fail "the view left the cursor: drawn lines $(state drawn_lines), cursor line $(state cursor_line)"
shot todo
IFS=, read -r ex ey ew eh <<<"$(state editor)"
inked "$work/todo.png" "$((wx + ex))" "$((wy + ey))" "$ew" "$eh" || fail "nothing drawn in the editor"

# Scrolled away with the wheel, the cursor stays at the end of heading 60; a
# key typed there brings the view back to it at once, not a line per key.
xdotool key End
xdotool mousemove "$((wx + ex + ew / 2))" "$((wy + ey + eh / 2))"
xdotool click --repeat 40 --delay 10 4
at_top() {
  load_state
  local first end
  IFS=, read -r first end <<<"${reported[drawn_lines]-0,0}"
  (( first < 10 && end <= 120 ))
}
wait_for at_top || fail "the wheel did not scroll the view to the top: drawn lines $(state drawn_lines)"
xdotool type --delay 20 "z"
xdotool key BackSpace
wait_for in_view || fail "typing did not bring the view back to the cursor: drawn lines $(state drawn_lines), cursor line $(state cursor_line)"

# shift-alt-right on a heading demotes its subtree (the table command has the same keys).
xdotool key shift+alt+Right
demoted() { load_state; [[ "${reported[text]-}" == *'\n** TODO Heading 60\n'* ]]; }
wait_for demoted || fail "shift-alt-right did not demote the subtree: $(state text | grep -o '.\{0,20\}Heading 60.\{0,5\}')"
xdotool key shift+alt+Left
promoted() { load_state; [[ "${reported[text]-}" == *'\n* TODO Heading 60\n'* ]]; }
wait_for promoted || fail "shift-alt-left did not promote the subtree back"

# Typing at the end of heading 60 keeps the fold of heading 59 above it closed.
xdotool key End
xdotool type --delay 20 "x"
typed_60() { load_state; [[ "${reported[text]-}" == *'\n* TODO Heading 60x\n'* ]]; }
wait_for typed_60 || fail "x did not reach the end of heading 60: $(state text | grep -o '.\{0,20\}Heading 60.\{0,5\}')"
fold_59 || fail "typing on heading 60 opened the fold of heading 59: folds '$(state folds)'"
xdotool key BackSpace
wait_for promoted || fail "BackSpace did not take the x back"

# shift-left outside a property line selects, as anywhere else.
xdotool key End shift+Left shift+Left shift+Left
selected() { load_state; local a b; IFS=, read -r a b <<<"${reported[selection]-0,0}"; (( b - a == 3 )); }
wait_for selected || fail "shift-left did not select: selection $(state selection)"

# Return in a table moves to the next row's field in the same column, adding the
# row at the table's end.
xdotool key ctrl+End
xdotool type --delay 20 "| a | b |"
xdotool key Return
row() { load_state; [[ "${reported[text]-}" == *'\n| a | b |\n|   |   |' ]]; }
wait_for row || fail "Return in the table did not add a row: $(state text | tail -c 60)"
xdotool type --delay 20 "c"
in_field() { load_state; [[ "${reported[text]-}" == *'\n| a | b |\n|   | c'* ]]; }
wait_for in_field || fail "the cursor is not in the new row's field of the same column: $(state text | tail -c 60)"

# The date picker, closed with Escape: the text has the keys again.
xdotool key ctrl+c period
picker() { load_state; [[ "${reported[date_picker]-}" == 1 ]]; }
wait_for picker || fail "C-c . did not open the date picker"
xdotool key Escape
closed() { load_state; [[ "${reported[date_picker]-}" == 0 && "${reported[editor_focused]-}" == 1 ]]; }
wait_for closed || fail "after Escape the picker is open ($(state date_picker)) or the text lost the keys ($(state editor_focused))"
xdotool type --delay 20 "d"
typed() { load_state; [[ "${reported[text]-}" == *'\n|   | cd'* ]]; }
wait_for typed || fail "a key after Escape did not reach the text: $(state text | tail -c 60)"
shot done
echo "ok"
