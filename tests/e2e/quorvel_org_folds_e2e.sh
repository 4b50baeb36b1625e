#!/usr/bin/env bash
# A jump into a folded subtree shows its target: with "* Chapter" folded,
# C-c C-o on a heading link near the top of a long note opens the fold, puts
# "** Learning Agents" a few lines below the top of the view (not on its last
# line, the note going on well below it), and a typed "Z" lands where the
# visible cursor is. Judged by the reported folds and lines drawn, a
# screenshot, and a.org on disk after C-x C-s.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_org_folds_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
note="* Intro
see [[*Learning Agents]] here
$(for i in $(seq 1 80); do echo "filler line $i"; done)
* Chapter
intro
** Learning Agents
body
* End
$(for i in $(seq 1 60); do echo "closing line $i"; done)
"
start_quorvel "$1" "$note"
focus_editor
cursor_at() { load_state; [[ "${reported[cursor_line]-}" == "$1" ]]; }

# Fold "* Chapter" (line 82) with Tab, then back to the link on line 1.
xdotool key --delay 5 --repeat 82 Down
wait_for cursor_at 82 || fail "the cursor is not on the chapter heading: $(state cursor_line)"
xdotool key Tab
folded() { load_state; [[ "${reported[folds]-}" == "82 " ]]; }
wait_for folded || fail "the chapter did not fold: '$(state folds)'"
xdotool key --delay 5 --repeat 81 Up
wait_for cursor_at 1 || fail "the cursor is not on the link line: $(state cursor_line)"
xdotool key Home Right Right Right Right Right Right

xdotool key ctrl+c ctrl+o
jumped() { load_state; [[ "${reported[cursor_line]-}" == 84 && -z "${reported[folds]-}" ]]; }
wait_for jumped || fail "the jump left the target hidden: line $(state cursor_line), folds '$(state folds)'"
near_top() {
  local first end
  load_state
  IFS=, read -r first end <<<"${reported[drawn_lines]-}"
  [[ -n "$first" && -n "$end" ]] || return 1
  (( first <= 84 && 84 - first <= 5 && end - 84 > 5 ))
}
wait_for near_top || fail "the target is not near the top of the view: drawn lines $(state drawn_lines)"
shot jumped
# The target's row is drawn (dark text) in the upper part of the editor.
IFS=, read -r wx wy ww wh <<<"$(state window)"
inked "$work/jumped.png" "$((wx + 30))" "$((wy + 60))" 300 200 || fail "nothing drawn near the top of the view"

xdotool type --delay 30 "Z"
typed() { load_state; [[ "${reported[text]-}" == *'\nintro\nZ** Learning Agents\nbody\n'* ]]; }
wait_for typed || fail "the typed key did not land at the visible cursor: $(state text | head -c 300)"
xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "a.org was not saved"
[[ "$(sed -n 85p "$work/home/notes/a.org")" == "Z** Learning Agents" ]] ||
  fail "a.org line 85: $(sed -n 85p "$work/home/notes/a.org")"
[[ "$(sed -n 84p "$work/home/notes/a.org")" == "intro" ]] || fail "a.org line 84: $(sed -n 84p "$work/home/notes/a.org")"
echo "ok"
