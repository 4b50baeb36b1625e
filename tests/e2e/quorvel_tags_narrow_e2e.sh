#!/usr/bin/env bash
# Heading tags in a window too narrow for the tags column: they stay on
# screen as text after the title (drawn right of it in the screenshot, not
# pushed past the window's edge), and the note on disk is untouched.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_tags_narrow_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
note=$'* Plan  :travel:\nbody\n'
start_quorvel "$1" "$note"
focus_editor
xdotool windowsize "$(quorvel_window)" 480 500
narrow() { load_state; IFS=, read -r _ _ w _ <<<"${reported[window]-}"; [[ "$w" == 480 ]]; }
wait_for narrow || fail "the window is $(state window), not 480 wide"
IFS=, read -r wx wy ww wh <<<"$(state window)"
IFS=, read -r ex ey ew eh <<<"$(state editor)"
# "* Plan" ends about 60 px into the text; the tags follow two blanks later.
tags_drawn() { shot narrow && inked "$work/narrow.png" "$((wx + ex + 90))" "$((wy + ey + 8))" 110 22; }
wait_for tags_drawn || fail "no tags drawn after the title in the narrow window"
! inked "$work/narrow.png" "$((wx + ex + 220))" "$((wy + ey + 8))" "$((ew - 230))" 22 ||
  fail "something is drawn far right of the tags"
[[ "$(cat "$work/home/notes/a.org")" == "$(printf '%s' "$note")" ]] || fail "a.org changed"
echo "ok"
