#!/usr/bin/env bash
# Opens quorvel's settings window and changes a setting there: ctrl+alt+comma
# opens the 900 × 556 window with the settings screen drawn; on the Editor
# page a click on the "Line Numbers" switch writes "line_numbers": true to
# settings.json at once, where the value stood (the user's comments and
# order kept, nothing else changed), and the main window's editor gets its
# gutter of line numbers. settings.json points "Ollama URL" at a closed
# loopback port, so the AI page's model lookup contacts nothing else.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_settings_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/home/.config/quorvel"
# A file written by hand: comments, an order of its own, a key the program does not know.
mine() {
  printf '{\n  // my settings\n  "ai": {\n    // nothing to reach\n    "ollama_url": "http://127.0.0.1:%s"\n  },\n' "$closed_port"
  printf '  "line_numbers": %s, // for now\n  "my_own_key": [1, 2],\n  "soft_wrap": true\n}\n' "$1"
}
mine false >"$config_dir/settings.json"
start_quorvel "$1"

IFS=, read -r wx wy ww wh <<<"$(state window)"
# focus_window ID: raises the window and gives it the keyboard (there is no window manager).
focus_window() { xdotool windowraise "$1"; xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"
IFS=, read -r ex ey ew eh <<<"$(state editor)"
# The editor's left edge, where the line numbers will be.
gutter() { convert "$work/$1.png" -crop "24x$((eh / 2))+$((wx + ex))+$((wy + ey))" +repage "$work/$1-gutter.png"; }
shot before
gutter before

# ctrl+alt+comma opens the settings window.
xdotool key ctrl+alt+comma
settings_open() { load_state; [[ "${reported[windows]-}" == 2 && "${reported[settings_title]-}" == Settings && -n "${reported[settings.app-settings]-}" ]]; }
wait_for settings_open || fail "ctrl+alt+comma did not open the settings window"
IFS=, read -r sx sy sw sh <<<"$(state settings_window)"
[[ "${sw}x${sh}" == 900x556 ]] || fail "the settings window is ${sw}x${sh}, not 900x556"
settings_drawn() { shot settings && inked "$work/settings.png" "$sx" "$sy" "$sw" "$sh"; }
wait_for settings_drawn || fail "nothing drawn in the settings window"
[[ "$(state settings_models)" == 0 ]] || fail "models listed from a closed port"

# The Editor page, then its first row's switch ("Line Numbers", at the row's right end).
click_at() { xdotool mousemove "$1" "$2" click 1; }
IFS=, read -r bx by bw bh <<<"$(state settings.0-2)"
[[ -n "$bx" ]] || fail "no Editor entry in the settings sidebar"
click_at "$((sx + bx + bw / 2))" "$((sy + by + bh / 2))"
editor_page() { load_state && [[ -n "${reported[settings.item-0]-}" ]] && shot editor-page; }
wait_for editor_page || fail "the Editor page did not show"
pause 0.3
IFS=, read -r rx ry rw rh <<<"$(state settings.item-0)"
switch_area() { convert "$work/$1.png" -crop "48x${rh}+$((sx + rx + rw - 48))+$((sy + ry))" +repage "$work/$1-switch.png"; }
shot switch-off && switch_area switch-off
click_at "$((sx + rx + rw - 14))" "$((sy + ry + rh / 2))"
saved() { file_holds "$config_dir/settings.json" '"line_numbers": true'; }
wait_for saved || fail "the Line Numbers switch did not write line_numbers: true"
# The switch is drawn on at once, the pointer resting where it clicked.
switched() {
  shot switched && switch_area switched &&
    [[ "$(compare -metric AE "$work/switch-off-switch.png" "$work/switched-switch.png" null: 2>&1 || true)" != 0 ]]
}
wait_up_to 5 switched || fail "the switch was not redrawn after the click until the pointer moved"
[[ "$(cat "$config_dir/settings.json")" == "$(mine true)" ]] ||
  fail "settings.json was not changed in place: $(cat "$config_dir/settings.json")"
[[ ! -e "$config_dir/settings.json.bak" ]] || fail "an editable settings.json was backed up"

# The main window's editor now draws line numbers in its gutter.
focus_window "$wid"
numbered() {
  shot numbered && gutter numbered && inked "$work/numbered.png" "$((wx + ex))" "$((wy + ey))" 24 "$((eh / 2))" &&
    [[ "$(compare -metric AE "$work/before-gutter.png" "$work/numbered-gutter.png" null: 2>&1 || true)" != 0 ]]
}
wait_for numbered || fail "no line numbers drawn in the main window's gutter"
echo "ok"
