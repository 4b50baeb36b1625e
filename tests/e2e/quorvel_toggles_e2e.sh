#!/usr/bin/env bash
# Shows and hides quorvel's panes from its keys, its drawn menu and the
# header's buttons: the play button's tooltip reads "Toggle preview"; ctrl+alt+1
# slides the sidebar in beside the editor (which moves right) to its full
# width; View ▸ Turn On Preview puts the preview pane over the editor's place;
# ctrl+alt+1 again takes the sidebar away once its closing has played; the play
# button hides the preview.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_toggles_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1"

IFS=, read -r wx wy ww wh <<<"$(state window)"
# click KEY: a left click in the middle of the reported bounds of KEY.
click() {
  local b
  b="$(state "$1")"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))" click 1
}
left_of() { local b; b="$(state "$1")"; [[ -n "$b" ]] && echo "${b%%,*}"; }
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
[[ -z "$(state sidebar-pane)" && -z "$(state preview-pane)" ]] || fail "a pane is shown at start"
editor_x="$(left_of editor)"
shot before

# Hovering the header's play button shows its tooltip, inked.
IFS=, read -r px py pw ph <<<"$(state preview-toggle)"
[[ -n "$px" ]] || fail "no play button in the header"
xdotool mousemove "$((wx + px + pw / 2))" "$((wy + py + ph / 2))"
tooltip_drawn() {
  local b
  load_state
  b="${reported[tooltip-popup]-}"
  [[ -n "$b" ]] || return 1
  IFS=, read -r tx ty tw th <<<"$b"
  shot tooltip && inked "$work/tooltip.png" "$((wx + tx))" "$((wy + ty))" "$tw" "$th"
}
wait_for tooltip_drawn || fail "no tooltip over the play button"
xdotool mousemove "$((wx + ww / 2))" "$((wy + wh / 2))"

# ctrl+alt+1 shows the sidebar; the editor moves right of it.
xdotool key ctrl+alt+1
sidebar_shown() {
  local left
  load_state
  IFS=, read -r left _ <<<"${reported[editor]-}"
  [[ -n "${reported[sidebar-pane]-}" && -n "$left" ]] && ((left > editor_x))
}
wait_for sidebar_shown || fail "ctrl+alt+1 did not show the sidebar: $(state sidebar-pane)"
# The slide ends at the panes' width and the divider's.
slid_open() {
  local slide pane
  load_state
  IFS=, read -r _ _ slide _ <<<"${reported[sidebar-slide]-}"
  IFS=, read -r _ _ pane _ <<<"${reported[sidebar-pane]-}"
  [[ -n "$slide" && "$slide" == "$((pane + 1))" ]]
}
wait_for slid_open || fail "the sidebar did not slide open: $(state sidebar-slide) $(state sidebar-pane)"
shot sidebar
[[ "$(compare -metric AE "$work/before.png" "$work/sidebar.png" null: 2>&1 || true)" != 0 ]] ||
  fail "the screen did not change when the sidebar opened"

# View ▸ Turn On Preview (the third item) shows the preview pane.
choose_menu View "Turn On Preview" || fail "no View ▸ Turn On Preview"
preview_shown() { load_state; [[ -n "${reported[preview-pane]-}" && -z "${reported[menu_open]-}" ]]; }
wait_for preview_shown || fail "View ▸ Turn On Preview did not show the preview"
shot preview

# ctrl+alt+1 again hides the sidebar after its closing.
xdotool key ctrl+alt+1
sidebar_gone() { load_state; [[ -z "${reported[sidebar-pane]-}" ]]; }
wait_for sidebar_gone || fail "ctrl+alt+1 did not hide the sidebar"
[[ -n "$(state preview-pane)" ]] || fail "hiding the sidebar took the preview too"
shot done

# The play button hides the preview again.
click preview-toggle || fail "no play button"
preview_gone() { load_state; [[ -z "${reported[preview-pane]-}" ]]; }
wait_for preview_gone || fail "the play button did not hide the preview"
echo "ok"
