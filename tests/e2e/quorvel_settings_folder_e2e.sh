#!/usr/bin/env bash
# The notes folder changed in quorvel's settings window takes effect at once:
# with the backlinks shown for a.org of the folder "notes" (two notes link to
# it), the General page's Change button (no folder dialog here: the row asks
# for the path) set to the folder "other" makes the backlinks panel show
# none and the graph show the other folder's two notes and their link, with
# no restart; settings.json holds the new folder.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_settings_folder_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
notes="$work/home/notes"
other="$work/home/other"
mkdir -p "$notes" "$other" "$config_dir"
printf '#+TITLE: Beta\nSee [[file:a.org][a]].\n' >"$notes/b.org"
printf '#+TITLE: Gamma\nSee [[file:a.org][a]] too.\n' >"$notes/c.org"
printf '#+TITLE: Ex\nOn to [[file:y.org][y]].\n' >"$other/x.org"
printf '#+TITLE: Why\nAlone here.\n' >"$other/y.org"
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '{\n  "default_save_directory": "%s",\n  "animations": false,\n  "ai": {"ollama_url": "http://127.0.0.1:%s"}\n}\n' \
  "$notes" "$closed_port" >"$config_dir/settings.json"
start_quorvel "$1" $'#+TITLE: Alpha\nThe note others link to.\n'
wid=$(quorvel_window)
focus_window "$wid"

xdotool key ctrl+alt+shift+b
two_backlinks() { load_state; [[ "${reported[backlinks]-}" == 2 ]]; }
wait_for two_backlinks || fail "the backlinks of a.org in notes are not 2: $(state backlinks)"
shot before

# The settings window: General is its first page, with the Change button.
xdotool key ctrl+alt+comma
settings_open() { load_state; [[ "${reported[windows]-}" == 2 && -n "${reported[settings.change_default_dir]-}" ]]; }
wait_for settings_open || fail "the settings window did not open on its General page"
IFS=, read -r sx sy _ _ <<<"$(state settings_window)"
IFS=, read -r bx by bw bh <<<"$(state settings.change_default_dir)"
xdotool mousemove "$((sx + bx + bw / 2))" "$((sy + by + bh / 2))" click 1
asked() { load_state; [[ -n "${reported[settings.default-dir-field]-}" ]]; }
wait_for asked || fail "Change did not ask for the folder"
pause 0.3
for _ in $(seq $((${#notes} + 5))); do xdotool key BackSpace; done
xdotool type --delay 10 "$other"
xdotool key Return
stored() { file_holds "$config_dir/settings.json" "\"default_save_directory\": \"$other\""; }
wait_for stored || fail "settings.json does not hold the new folder: $(cat "$config_dir/settings.json")"

# Back in the main window, without a restart: no note of "other" links to a.org.
focus_window "$wid"
no_backlinks() { load_state; [[ "${reported[backlinks]-}" == 0 ]]; }
wait_for no_backlinks || fail "the backlinks still come from the old folder: $(state backlinks)"
xdotool key ctrl+alt+shift+g
other_graph() { load_state; [[ "${reported[graph_count]-}" == "2 files · 1 links" || "${reported[graph_count]-}" == "2 files · 1 link" ]]; }
wait_for other_graph || fail "the graph does not show the new folder: $(state graph_count)"
shot after
for i in 0 1; do
  [[ "$(state "graph_node.$i")" == *"$other/"* ]] || fail "graph node $i is not of the new folder: $(state "graph_node.$i")"
done
echo "ok"
