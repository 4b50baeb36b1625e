#!/usr/bin/env bash
# Org keyword completion in the main window's editor: "#+ti" typed at a line
# start opens the completion menu below the cursor with "#+TITLE:" (drawn,
# inked where it is reported); Enter puts the keyword in; ":" then offers the
# drawers and Escape closes the menu without an edit; the menu is 400 px
# wide; "#+end_src" typed in full and Return is a line break, not the menu's
# "#+END_SRC"; a property drawer typed fast through the menus opening keeps
# every key; the saved file holds the completed keyword and what was typed
# after it.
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
(( mw >= 398 && mw <= 402 )) || fail "the menu is $mw px wide, not 400"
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

# A word typed in full: Return breaks the line and keeps the word as typed.
xdotool type --delay 60 '#+begin_src c'
xdotool key Return
xdotool type --delay 60 'x'
xdotool key Return
xdotool type --delay 60 '#+end_src'
wait_for has_state completions '#+END_SRC' || fail "#+end_src offers \"$(state completions)\""
xdotool key Return
typed_in_full() { load_state; [[ "${reported[text]-}" == *'\nx\n#+end_src\n' ]]; }
wait_for typed_in_full || fail "Return after #+end_src gave $(state text)"
wait_for not reports completion-menu || fail "the menu stays after Return"

# Typed fast, the menu opening on every ":" line: no key lost, moved or doubled.
xdotool type --delay 8 ':properties'
xdotool key Escape
xdotool type --delay 8 ':'
xdotool key --delay 8 Return
xdotool type --delay 8 ':STATUS_ALL: a b'
xdotool key --delay 8 Return
xdotool type --delay 8 ':end'
xdotool key Escape
xdotool type --delay 8 ':'
fast() { load_state; [[ "${reported[text]-}" == *'#+end_src\n:properties:\n:STATUS_ALL: a b\n:end:' ]]; }
wait_for fast || fail "typing the drawer fast gave $(state text)"

xdotool key ctrl+x ctrl+s
wait_for has_state dirty 0 || fail "ctrl-x ctrl-s did not save"
printf '* Heading\n#+TITLE: My notes\n#+begin_src c\nx\n#+end_src\n:properties:\n:STATUS_ALL: a b\n:end:' >"$work/expected.org"
cmp -s "$note" "$work/expected.org" || fail "the saved note holds $(od -c "$note" | head)"
echo "ok"
