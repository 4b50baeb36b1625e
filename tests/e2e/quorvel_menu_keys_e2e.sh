#!/usr/bin/env bash
# The menu bar from the keyboard: F10 opens the first list with its first
# item selected (drawn), Left goes round to the Org list, whose heading
# commands show their keys, Right twice to File, Down to Export and Right into
# its submenu (drawn beside its row), Enter on HTML writes a.html beside the
# note; the list closes and the editor has the keys again. F10 and Escape
# close an open list without running anything; a list taller than the window
# scrolls to the row the keys reach.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_menu_keys_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1" $'* Heading one\nSome text of a.org\n'
IFS=, read -r wx wy ww wh <<<"$(state window)"
focus_editor

menu_is() { load_state; [[ "${reported[menu_open]-}" == "$1" && "${reported[menu_selected]-}" == "$2" ]]; }
closed() { load_state; [[ -z "${reported[menu_open]-}" && "${reported[editor_focused]-}" == 1 ]]; }
# row_drawn SHOT LABEL: the open list's row LABEL is reported and ink is drawn in it.
row_drawn() {
  local rx ry rw rh
  IFS=, read -r rx ry rw rh <<<"$(state "menu_row.$2")"
  [[ -n "$rw" ]] && shot "$1" && inked "$work/$1.png" "$((wx + rx))" "$((wy + ry))" "$rw" "$rh"
}

xdotool key F10
wait_for menu_is Quorvel "About Quorvel" || fail "F10 did not open the first list: '$(state menu_open)' '$(state menu_selected)'"
wait_for row_drawn quorvel-list "About Quorvel" || fail "the open list is not drawn"
xdotool key Left
wait_for menu_is Org "Insert Heading" || fail "Left did not go round to the Org list: '$(state menu_open)'"
hints=$(state menu_hints)
[[ "$hints" == *"Shift+Alt+Left|"* && "$hints" == *"|Tab|"* ]] || fail "the Org list's heading commands show no keys: $hints"
xdotool key Right Right
wait_for menu_is File New || fail "Right twice did not reach the File list: '$(state menu_open)'"
xdotool key Down Down Down Down Down Right
wait_for menu_is File HTML || fail "Down to Export and Right did not open its submenu: '$(state menu_selected)'"
# The submenu is drawn to the right of its row, the Export row still shown.
IFS=, read -r ex ey ew eh <<<"$(state menu_row.Export)"
IFS=, read -r hx hy hw hh <<<"$(state menu_row.HTML)"
((hx >= ex + ew - 8)) || fail "the submenu is not beside Export: Export $ex,$ey,$ew,$eh HTML $hx,$hy,$hw,$hh"
wait_for row_drawn submenu HTML || fail "the Export submenu is not drawn"
inked "$work/submenu.png" "$((wx + ex))" "$((wy + ey))" "$ew" "$eh" || fail "the Export row is not drawn under the submenu"
xdotool key Return
exported() { [[ -s "$work/home/notes/a.html" ]]; }
wait_for exported || fail "Enter on File > Export > HTML wrote no a.html"
wait_for closed || fail "the list stayed open or the editor has no keys: '$(state menu_open)'"
grep -q "Heading one" "$work/home/notes/a.html" || fail "a.html does not hold the note"

# Escape closes without running anything, and so does F10 again; the keys
# then reach the note.
for close_key in Escape F10; do
  xdotool key F10
  wait_for menu_is Quorvel "About Quorvel" || fail "F10 did not open the first list again"
  xdotool key Down "$close_key"
  wait_for closed || fail "$close_key did not close the list: '$(state menu_open)'"
done
[[ "$(state windows)" == 1 ]] || fail "closing the list opened a window"
xdotool key x
wait_for has_state text 'x* Heading one\nSome text of a.org\n' || fail "the editor did not get the key after the list closed: $(state text)"

# A short window: the Org list stops at the window's bottom and the keys
# scroll its last row into view.
xdotool windowsize "$(quorvel_window)" 700 360
short() { load_state; [[ "${reported[window]-}" == *,700,360 ]]; }
wait_for short || fail "the window did not become 700x360: $(state window)"
choose_to_last() {
  xdotool key F10 Left
  wait_for menu_is Org "Insert Heading" || return 1
  xdotool key Up
  wait_for menu_is Org "Table: Kill Row"
}
choose_to_last || fail "Up in the Org list did not reach its last row: '$(state menu_selected)'"
IFS=, read -r _ ly _ lh <<<"$(state popup-menu)"
((ly + lh <= 360)) || fail "the Org list runs past the window: $ly+$lh"
IFS=, read -r _ ky _ kh <<<"$(state "menu_row.Table: Kill Row")"
((ky >= ly && ky + kh <= ly + lh)) || fail "the last row is not scrolled into the list: row $ky+$kh, list $ly+$lh"
wait_for row_drawn org-scrolled "Table: Kill Row" || fail "the last row of the Org list is not drawn"
xdotool key Escape
wait_for closed || fail "Escape did not close the Org list"
echo "ok"
