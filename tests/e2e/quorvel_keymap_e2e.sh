#!/usr/bin/env bash
# Rebinds a key on the Keymap page of quorvel's settings window: ctrl+alt+comma
# opens the window; on the Keymap page the filter "shift+alt+left" leaves the
# two rows of that key, each marked as sharing it; the edit button of the "Save" row,
# ctrl+alt+k and Return write "ctrl-alt-k": "Save" to keymap.json, into the user's
# own file (its comments and its bindings in their order kept); without a
# restart (the keymap watcher polls) ctrl+alt+k in the main window saves the dirty note.
# A hand edit that breaks keymap.json is named on the bottom line with its
# line and column, and ctrl+alt+k keeps saving.
# settings.json points "Ollama URL" at a closed loopback port, so the AI
# page's model lookup contacts nothing else.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_keymap_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/home/.config/quorvel"
printf '{\n  "ai": {\n    "ollama_url": "http://127.0.0.1:%s"\n  }\n}' "$closed_port" >"$config_dir/settings.json"
keymap="$config_dir/keymap.json"
printf '// my keys\n[\n  {\n    // kept as I wrote them\n    "bindings": {\n      "alt-z": null,\n      "alt-a": null\n    }\n  }\n]\n' >"$keymap"
start_quorvel "$1"

note="$work/home/notes/a.org"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"

# ctrl+alt+comma opens the settings window.
xdotool key ctrl+alt+comma
settings_open() { load_state; [[ "${reported[windows]-}" == 2 && "${reported[settings_title]-}" == Settings && -n "${reported[settings.app-settings]-}" ]]; }
wait_for settings_open || fail "ctrl+alt+comma did not open the settings window"
IFS=, read -r sx sy sw sh <<<"$(state settings_window)"
sid=$(titled Settings || true)
[[ -n "$sid" ]] && focus_window "$sid"
# click KEY: a left click in the middle of the reported bounds of settings.KEY.
click() {
  local b
  b="$(state "settings.$1")"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((sx + bx + bw / 2))" "$((sy + by + bh / 2))" click 1
}

# The Keymap page (the fifth entry of the sidebar) lists the "Save" row with its edit button.
click 0-4 || fail "no Keymap entry in the settings sidebar"
keymap_page() { load_state; [[ -n "${reported[settings.edit-cmd-s-Save]-}" ]]; }
wait_for keymap_page || fail "the Keymap page did not show the Save row's edit button"
pause 0.3
keymap_drawn() { shot keymap-page && inked "$work/keymap-page.png" "$sx" "$sy" "$sw" "$sh"; }
wait_for keymap_drawn || fail "nothing drawn on the Keymap page"

# Filtered by the keys, Shift+Alt+Left shows its two rows, each marked as sharing the key.
click keymap-filter || fail "no filter field on the Keymap page"
xdotool type --delay 20 "shift+alt+left"
clash_drawn() {
  local id=$1 cx cy cw ch
  IFS=, read -r cx cy cw ch <<<"$(state "settings.clash-$id")"
  [[ -n "$cw" ]] && shot keymap-clash && inked "$work/keymap-clash.png" "$((sx + cx))" "$((sy + cy))" "$cw" "$ch"
}
wait_for clash_drawn shift-alt-left-PromoteSubtree-Input || fail "Promote Subtree's row does not mark the shared key"
clash_drawn alt-shift-left-TableDeleteColumn-Input || fail "Delete Column's row does not mark the shared key"
xdotool key End shift+Home BackSpace
wait_for keymap_page || fail "the cleared filter did not bring the Save row back"

# Its edit button, ctrl+alt+k and Return write the new binding.
click edit-cmd-s-Save
recording() { load_state; [[ -n "${reported[settings.keymap-recording-banner]-}" ]]; }
wait_for recording || fail "the edit button did not start a recording"
xdotool key ctrl+alt+k
pause 0.2
shot captured
xdotool key Return
written() { file_holds "$keymap" '"ctrl-alt-k": "Save"'; }
wait_for written || fail "keymap.json does not bind ctrl-alt-k to Save: $(cat "$keymap" 2>/dev/null)"
written_at=${EPOCHREALTIME//[!0-9]/}  # microseconds
pause 0.2
shot rebound
# The user's comments and bindings stay where they were; the new ones follow them.
python3 - "$keymap" <<'PY' || fail "keymap.json lost what the user wrote: $(cat "$keymap")"
import sys
text = open(sys.argv[1]).read()
assert text.startswith('// my keys\n[\n  {\n    // kept as I wrote them\n    "bindings": {\n      "alt-z": null,\n      "alt-a": null,\n'), text
assert text.index('"alt-a"') < text.index('"ctrl-alt-k": "Save"'), text
PY
[[ ! -e "$keymap.bak" ]] || fail "an editable keymap.json was backed up"

# Without a restart ctrl+alt+k saves the dirty note in the main window. The
# watcher takes a change within about two seconds; the bound leaves room for a
# loaded machine, where typing alone can take seconds.
focus_window "$wid"
xdotool type --delay 20 "Rebound "
dirty() { load_state; [[ "${reported[dirty]-}" == 1 ]]; }
wait_for dirty || fail "the typed text did not make the note dirty"
saved=0
while ((${EPOCHREALTIME//[!0-9]/} - written_at < 15000000 * time_scale)); do
  xdotool key ctrl+alt+k
  pause 0.25
  if grep -q "^Rebound \* Heading one" "$note"; then saved=1; break; fi
done
[[ "$saved" == 1 ]] || fail "ctrl+alt+k did not save the note within $((15 * time_scale)) s of the rebinding: $(cat "$note")"
[[ "$(state dirty)" == 0 ]] || wait_for has_state dirty 0 || fail "the note is still dirty after ctrl+alt+k"

# A comma too many: the file is not used, the bottom line says where, and the
# keys in force stay.
printf '[\n  {"bindings": {"ctrl-alt-k": "Save",}}\n]\n' >"$keymap"
said() { load_state; [[ "${reported[minibuffer_line]-}" == "keymap.json not used: "*"line 2 column"* ]]; }
wait_for said || fail "the broken keymap.json was not named on the bottom line: $(state minibuffer_line)"
shot keymap_broken
xdotool type --delay 20 "Kept "
wait_for dirty || fail "the typed text did not make the note dirty"
xdotool key ctrl+alt+k
kept() { grep -q "^Rebound Kept \* Heading one" "$note"; }
wait_for kept || fail "ctrl+alt+k no longer saves after keymap.json broke: $(cat "$note")"
echo "ok"
