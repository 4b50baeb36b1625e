#!/usr/bin/env bash
# The last subtree of a note without a final line feed folds whole: after Tab
# on "* B" its last line is no longer drawn (report and screenshot). C-End
# puts the cursor at the end of the note, inside the fold; a typed "Z" opens
# the fold first and lands at the end of the last line, which a.org holds
# after C-x C-s.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_org_fold_end_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1" "$(printf '* A\na1\n* B\nb1\nthe last line')"
focus_editor
cursor_at() { load_state; [[ "${reported[cursor_line]-}" == "$1" ]]; }

xdotool key --delay 20 Down Down
wait_for cursor_at 2 || fail "the cursor is not on * B: $(state cursor_line)"
xdotool key Tab
folded() { load_state; [[ "${reported[folds]-}" == "2 " ]]; }
wait_for folded || fail "* B did not fold: folds '$(state folds)'"
shot folded
IFS=, read -r wx wy ww wh <<<"$(state window)"
# Rows of 29 px from the top of the text: * A, a1 and * B are drawn, nothing below.
inked "$work/folded.png" "$((wx + 30))" "$((wy + 135))" 200 20 || fail "the folded heading is not drawn"
! inked "$work/folded.png" "$((wx + 30))" "$((wy + 160))" 400 200 || fail "lines under the fold are still drawn"

xdotool key ctrl+End
wait_for cursor_at 4 || fail "C-End did not go to the last line: $(state cursor_line)"
xdotool type --delay 30 "Z"
typed() { load_state; [[ "${reported[text]-}" == '* A\na1\n* B\nb1\nthe last lineZ' && -z "${reported[folds]-}" ]]; }
wait_for typed || fail "the key did not open the fold and land at the end: $(state text), folds '$(state folds)'"
shot typed
inked "$work/typed.png" "$((wx + 30))" "$((wy + 160))" 400 60 || fail "the opened lines are not drawn"
xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "a.org was not saved"
[[ "$(cat "$work/home/notes/a.org")" == "$(printf '* A\na1\n* B\nb1\nthe last lineZ')" ]] ||
  fail "a.org: $(cat "$work/home/notes/a.org")"
echo "ok"
