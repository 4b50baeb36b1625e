#!/usr/bin/env bash
# Starts quorvel on its own virtual X server with a HOME whose state names the
# note notes/a.org, and checks: the configuration files are written (the
# settings naming the bundled fonts), the window shows the note and the menu
# bar, "View" opens its list, moving the window reaches state.json, and asking
# the window to close ends the program with status 0. Before that, started on a display no server holds, it says
# so on stderr and ends with a failure status, its note and files untouched.
#   quorvel_start_e2e.sh QUORVEL CLOSE_REQUEST_HELPER
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"

nobody=90
while [[ -e /tmp/.X11-unix/X$nobody || -e /tmp/.X$nobody-lock ]]; do nobody=$((nobody + 1)); done
mkdir -p "$work/home/notes"
printf '* Kept\n' >"$work/home/notes/a.org"
status=0
HOME="$work/home" DISPLAY=":$nobody" timeout $((30 * time_scale)) "$1" >"$work/demo.log" 2>&1 || status=$?
((status != 0 && status != 124)) || fail "without a display the program ended with status $status"
grep -q "quorvel: Cannot open a window: no X server answers on DISPLAY=:$nobody" "$work/demo.log" ||
  fail "without a display the program did not say why"
[[ "$(cat "$work/home/notes/a.org")" == "* Kept" && ! -e "$config_dir" ]] ||
  fail "without a display the program changed files: $(find "$work/home")"
rm -rf "$work/home"

start_display
start_quorvel "$1"
close_request="$2"

[[ -s "$config_dir/settings.json" ]] || fail "settings.json was not written"
[[ -s "$config_dir/keymap.json" ]] || fail "keymap.json was not written"
# The fonts it names are the bundled ones the window draws with.
grep -q '"buffer_font_family": "IBM Plex Mono",' "$config_dir/settings.json" &&
  grep -q '"ui_font_family": "IBM Plex Sans",' "$config_dir/settings.json" || fail "settings.json names other fonts"

IFS=, read -r wx wy ww wh <<<"$(state window)"
[[ "$ww" == 900 && "$wh" == 700 ]] || fail "window is ${ww}x${wh}, not 900x700"
# Centred on the 1280x900 screen.
[[ "$wx" == 190 && "$wy" == 100 ]] || fail "window at $wx,$wy, not centred"

IFS=, read -r ex ey ew eh <<<"$(state editor)"
IFS=, read -r mx my mw mh <<<"$(state menu-bar)"
(( eh > 600 && ew == 900 )) || fail "editor bounds $ew x $eh"
shot_ok() {
  capture "$work/start.png" &&
    inked "$work/start.png" "$((wx + ex))" "$((wy + ey))" 400 80 &&
    inked "$work/start.png" "$((wx + mx))" "$((wy + my))" 300 "$mh"
}
wait_for shot_ok || fail "no ink in the editor or the menu bar"
# Nothing is drawn far below the four lines of the note.
inked "$work/start.png" "$((wx + ex + 30))" "$((wy + ey + 300))" 600 300 && fail "ink below the note"

# A click on "View" opens its list below the title.
IFS=, read -r vx vy vw vh <<<"$(state menu.View)"
xdotool mousemove "$((wx + vx + vw / 2))" "$((wy + vy + vh / 2))" click 1
view_open() { load_state; [[ "${reported[menu_open]-}" == View ]]; }
wait_for view_open || fail "View did not open"
list_shown() {
  capture "$work/view.png" && inked "$work/view.png" "$((wx + vx))" "$((wy + vy + vh + 4))" 180 120
}
wait_for list_shown || fail "no drop-down drawn under View"

# Moving the window reaches state.json (within half a second on an idle machine;
# the wait allows for a loaded one).
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowmove "$wid" 40 30
moved() { file_holds "$config_dir/state.json" '"window_x": 40' && file_holds "$config_dir/state.json" '"window_y": 30'; }
wait_for moved || fail "state.json has no new position: $(cat "$config_dir/state.json")"

# A close request ends the program with status 0.
"$close_request" "$wid"
wait_for not demo_running || fail "the program did not exit after the close request"
status=0
wait "$demo_pid" || status=$?
demo_pid=""
[[ "$status" == 0 ]] || fail "exit status $status"
echo "ok"
