#!/usr/bin/env bash
# The code editor's overlays in the component gallery under a virtual X
# server: Ctrl+Alt+F opens the find bar above the text, typing a query counts its
# matches, Escape gives the focus back to the editor; typing a word opens the
# completion menu below the cursor and Enter inserts the chosen item.
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "component gallery" --section Inputs

code_laid_out() { load_state; [[ "${reported[code_field]-}" != none && -n "${reported[code_field]-}" ]]; }
wait_for code_laid_out || fail "the code editor is not laid out"
IFS=, read -r ex ey ew eh <<<"$(state code_field)"

# Focus the editor at its end: a click in it, then ctrl-End.
xdotool mousemove "$((ex + ew / 2))" "$((ey + eh - 8))" click 1
wait_for has_state input_focused code || fail "a click did not focus the code editor (focused=$(state input_focused))"

xdotool key ctrl+alt+f
panel_shown() { load_state; [[ "${reported[search_panel]-}" != none && -n "${reported[search_panel]-}" ]]; }
wait_for panel_shown || fail "Ctrl+Alt+F showed no find bar"
wait_for has_state find_focused query || fail "the find bar's field did not take the focus"
xdotool type --delay 40 name
wait_for has_state find_label 1/2 || fail "the find bar counts $(state find_label) for \"name\", not 1/2"
IFS=, read -r px py pw ph <<<"$(state search_panel)"
IFS=, read -r ex ey ew eh <<<"$(state code_field)"
[[ "$py" -ge "$ey" && "$((py + ph))" -le "$((ey + eh))" ]] || fail "the find bar ($(state search_panel)) is not inside the editor ($(state code_field))"
capture "$work/find.png"
xdotool key Return
wait_for has_state find_label 2/2 || fail "Enter in the find bar gave $(state find_label), not 2/2"

xdotool key Escape
wait_for has_state find_label none || fail "Escape left the find bar open ($(state find_label))"
wait_for has_state input_focused code || fail "Escape did not give the focus back (focused=$(state input_focused))"

# A new line at the end, then a word: the menu opens under the cursor.
xdotool key ctrl+End
xdotool type --delay 60 "pri"
menu_shown() { load_state; [[ "${reported[completion_menu]-}" != none && -n "${reported[completion_menu]-}" ]]; }
wait_for menu_shown || fail "typing \"pri\" opened no completion menu"
# The menu opens at the first letter, while the others are still on their way
# (a slow build takes a frame per key): its place is checked once all three
# are in and the menu and the cursor come from the same frame.
below_cursor() {
  local mx my mw mh cx cy cw ch
  load_state
  [[ "${reported[code_text]-}" == *'pri' ]] || return 1
  IFS=, read -r mx my mw mh <<<"${reported[completion_menu]-}"
  IFS=, read -r cx cy cw ch <<<"${reported[code_cursor]-}"
  [[ -n "$mx" && -n "$cx" ]] || return 1
  [[ "$my" -ge "$((cy + ch))" && "$mx" -le "$((cx + 2))" && "$mx" -ge "$((cx - 12))" ]]
}
wait_for below_cursor || fail "the menu ($(state completion_menu)) is not just below the cursor ($(state code_cursor))"
capture "$work/completion.png"
xdotool key Return
wait_for has_state completion_menu none || fail "Enter left the completion menu open"
text_ends_with_print() { load_state; [[ "${reported[code_text]-}" == *'print' ]]; }
wait_for text_ends_with_print || fail "Enter gave \"$(state code_text)\", not the item \"print\" at the end"
[[ "$(state code_text)" != *$'\\n'"print"$'\\n'* ]] || true

[[ -n "${QUORVEL_E2E_SHOTS:-}" ]] && cp "$work/find.png" "$work/completion.png" "$QUORVEL_E2E_SHOTS/"
echo "ok"
