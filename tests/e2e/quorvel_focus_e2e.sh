#!/usr/bin/env bash
# Focus that leaves with its panel: the sidebar's filter field has the focus
# when ctrl+alt+1 hides the sidebar; the keys then reach the window again
# (ctrl+alt+shift+g shows the graph) and typed text lands in the note.
#   quorvel_focus_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
mkdir -p "$config_dir"
printf '{\n  "animations": false\n}' >"$config_dir/settings.json"
start_quorvel "$1"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
IFS=, read -r wx wy ww wh <<<"$(state window)"

xdotool key ctrl+alt+1
shown() { load_state; [[ -n "${reported[sidebar_filter]-}" ]]; }
wait_for shown || fail "ctrl+alt+1 did not show the sidebar's filter field"
IFS=, read -r fx fy fw fh <<<"$(state sidebar_filter)"
xdotool mousemove $((wx + fx + 10)) $((wy + fy + fh / 2)) click 1
focused() { load_state; [[ "${reported[sidebar_filter_focused]-}" == 1 ]]; }
wait_for focused || fail "a click did not focus the filter field"

xdotool key ctrl+alt+1
hidden() { load_state; [[ -z "${reported[sidebar-pane]-}" && "${reported[sidebar_filter_focused]-}" == 0 ]]; }
wait_for hidden || fail "ctrl+alt+1 did not hide the sidebar, or its field kept the focus"
xdotool key ctrl+alt+shift+g
graph() { load_state; [[ -n "${reported[graph-pane]-}" ]]; }
wait_for graph || fail "ctrl+alt+shift+g did nothing after the sidebar was hidden with its field focused"
xdotool key ctrl+alt+shift+g
xdotool type --delay 30 typed
typed() { load_state; [[ "${reported[text]-}" == *typed* ]]; }
wait_for typed || fail "typed text did not reach the note: $(state text)"
echo "ok"
