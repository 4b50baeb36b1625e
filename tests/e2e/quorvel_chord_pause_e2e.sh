#!/usr/bin/env bash
# C-c / is a command of its own and the start of C-c / p: after C-c / and a
# pause the tag prompt opens by itself; C-c / Return opens it at once (the
# Return taken by it, not answering it); a tag typed there makes the sparse
# tree, which folds the subtree without it; C-c / p still asks for a property.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_chord_pause_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1" "$(printf '* Plan :work:\nx\n* Trip\ny\nz\n')"
focus_editor
prompt() { load_state; [[ "${reported[minibuffer_line]-}" == "$1"* ]]; }

xdotool key ctrl+c slash
wait_for prompt "C-c /-" || fail "the chord is not shown pending: '$(state minibuffer_line)'"
wait_for prompt "Match tag:" || fail "C-c / and a pause did not ask for a tag: '$(state minibuffer_line)'"
shot paused
xdotool key ctrl+g
closed() { load_state; [[ "${reported[minibuffer_line]-}" != "Match tag:"* ]]; }
wait_for closed || fail "C-g did not close the prompt"

xdotool key ctrl+c slash Return
wait_for prompt "Match tag:" || fail "C-c / Return did not ask for a tag: '$(state minibuffer_line)'"
xdotool type --delay 30 "work"
xdotool key Return
sparse() { load_state; [[ "${reported[folds]-}" == *"2 "* ]]; }
wait_for sparse || fail "the sparse tree did not fold * Trip: folds '$(state folds)'"

xdotool key ctrl+c slash p
wait_for prompt "Property" || fail "C-c / p did not ask for a property: '$(state minibuffer_line)'"
xdotool key ctrl+g
echo "ok"
