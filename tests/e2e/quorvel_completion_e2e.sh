#!/usr/bin/env bash
# Org keyword completion in the main window's editor: "#+ti" typed at a line
# start opens the completion menu below the cursor with "#+TITLE:" (drawn,
# inked where it is reported); Enter puts the keyword in; ":" then offers the
# drawers and Escape closes the menu without an edit; the saved file holds
# the completed keyword and what was typed after it.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_completion_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1" $'* Heading\n'
note="$work/home/notes/a.org"

IFS=, read -r wx wy ww wh <<<"$(state window)"
focus_editor

xdotool key ctrl+End
xdotool type --delay 80 '#+ti'
wait_for has_state completions '#+TITLE:' || fail "typing #+ti offers \"$(state completions)\", not #+TITLE:"
wait_for reports completion-menu || fail "no completion menu is drawn"
IFS=, read -r mx my mw mh <<<"$(state completion-menu)"
IFS=, read -r ex ey ew eh <<<"$(state editor)"
(( my > ey && my + mh <= ey + eh )) || fail "the menu ($(state completion-menu)) is not inside the editor ($(state editor))"
shot completion
inked "$work/completion.png" "$((wx + mx))" "$((wy + my))" "$mw" "$mh" || fail "nothing drawn where the menu is"
xdotool key Return
completed() { load_state; [[ "${reported[text]-}" == '* Heading\n#+TITLE: ' ]]; }
wait_for completed || fail "Enter gave $(state text), not the keyword"
wait_for not reports completion-menu || fail "the menu stays after Enter"

# The title, a new line and ":" offer the drawers; Escape closes the menu only.
xdotool type --delay 40 'My notes'
xdotool key Return
xdotool type --delay 80 ':'
wait_for has_state completions ':END:|:PROPERTIES:|:LOGBOOK:' || fail "\":\" offers \"$(state completions)\""
xdotool key Escape
wait_for not reports completion-menu || fail "Escape left the menu open"
wait_for has_state completions '' || fail "Escape left the menu open"
xdotool key BackSpace
xdotool key ctrl+x ctrl+s
wait_for has_state dirty 0 || fail "ctrl-x ctrl-s did not save"
printf '* Heading\n#+TITLE: My notes\n' >"$work/expected.org"
cmp -s "$note" "$work/expected.org" || fail "the saved note holds $(od -c "$note" | head)"
echo "ok"
