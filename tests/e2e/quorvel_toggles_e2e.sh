#!/usr/bin/env bash
# Shows and hides quorvel's panes from its keys and its drawn menu: super-1
# puts the sidebar beside the editor (which moves right); View ▸ Turn On
# Preview puts the preview pane over the editor's place; super-1 again takes
# the sidebar away once its 150 ms closing has played.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_toggles_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1"

IFS=, read -r wx wy ww wh <<<"$(state window)"
shot() { import -window root "$work/$1.png" && { [[ -z "${QUORVEL_E2E_SHOTS:-}" ]] || cp "$work/$1.png" "$QUORVEL_E2E_SHOTS/"; }; }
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

# super-1 shows the sidebar; the editor moves right of it.
xdotool key super+1
sidebar_shown() { [[ -n "$(state sidebar-pane)" ]] && (($(left_of editor) > editor_x)); }
wait_for sidebar_shown || fail "super-1 did not show the sidebar: $(state sidebar-pane)"
shot sidebar
[[ "$(compare -metric AE "$work/before.png" "$work/sidebar.png" null: 2>&1 || true)" != 0 ]] ||
  fail "the screen did not change when the sidebar opened"

# View ▸ Turn On Preview (the third item) shows the preview pane.
view_menu_open() { [[ "$(state menu_open)" == View && -n "$(state menu-item-2)" ]]; }
click menu.View || fail "no View menu"
wait_for view_menu_open || fail "the View menu did not open"
click menu-item-2
preview_shown() { [[ -n "$(state preview-pane)" && -z "$(state menu_open)" ]]; }
wait_for preview_shown || fail "View ▸ Turn On Preview did not show the preview"
shot preview

# super-1 again hides the sidebar after its closing.
xdotool key super+1
sidebar_gone() { [[ -z "$(state sidebar-pane)" ]]; }
wait_for sidebar_gone || fail "super-1 did not hide the sidebar"
[[ -n "$(state preview-pane)" ]] || fail "hiding the sidebar took the preview too"
shot done
echo "ok"
