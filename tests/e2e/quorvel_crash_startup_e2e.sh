#!/usr/bin/env bash
# Broken files at start-up, from a table of rows, several rows of different
# files at a time on a fresh HOME: each time quorvel starts, draws its window (ink in the screenshot's menu
# bar), logs what it could not read, keeps state.json.bak when moving the
# window replaces a state.json it could not read, leaves every other broken file as it was, and
# exits with status 0 on a close request. The rows that need a file the
# program may not read run it as "nobody" when the test runs as root.
#   quorvel_crash_startup_e2e.sh QUORVEL CLOSE_REQUEST_HELPER
set -euo pipefail

source "$(dirname "$0")/quorvel_crash_common.sh"
start_display
drawn() {
  local wx wy ww wh mx my mw mh
  load_state
  IFS=, read -r wx wy ww wh <<<"${reported[window]-}"
  IFS=, read -r mx my mw mh <<<"${reported[menu-bar]-}"
  [[ -n "$mh" ]] && capture "$work/shot.png" && inked "$work/shot.png" "$((wx + mx))" "$((wy + my))" 300 "$mh"
}

# Rows: name | what to break | what the log must say ("" where nothing is logged) |
# the file that must stay as it was ("" for none).
# Each breaking step runs in the configuration folder of a HOME whose state names notes/a.org.
rows=(
  "settings not JSON|printf '{ not json' >settings.json|Failed to parse settings at|settings.json"
  "settings empty|: >settings.json|Failed to parse settings at|settings.json"
  "settings a folder|mkdir settings.json|No settings file at|"
  "settings 1e999|printf '{\"buffer_font_size\": 1e999}' >settings.json|Failed to parse settings at|settings.json"
  "settings unreadable|printf '{}' >settings.json; chmod 000 settings.json|No settings file at|settings.json"
  "keymap garbage|printf 'garbage {{' >keymap.json|Keymap load error|keymap.json"
  "state not JSON|printf '{ broken' >state.json||"
  "state names a deleted note|rm ../../notes/a.org|No such file|"
  "state names a folder|state_names ../../notes|Not a regular file|"
  "state names a FIFO|mkfifo ../../notes/pipe.org; state_names ../../notes/pipe.org|Not a regular file|"
  "state names an unreadable note|chmod 000 ../../notes/a.org|Failed to read|../../notes/a.org"
  "theme does not parse|printf '{ \"name\": ' >themes/broken.json|Failed to load user theme|themes/broken.json"
)
state_names() { printf '{\n  "last_opened_file": "%s"\n}' "$(realpath "$1")" >state.json; }

# Each start breaks files of different kinds at once: the rows, by index.
starts=("0 5 7 11" "1 8" "2 9" "3 6" "4 10")

for start in "${starts[@]}"; do
  rm -rf "$work/home" "$work/demo.log"
  make_home
  mkdir -p "$config_dir/themes"
  printf '* Heading one\nSome text of a.org\n' >"$note"
  run_as=()
  unparsed=""
  before=()
  for i in $start; do
    IFS='|' read -r name step said kept <<<"${rows[$i]}"
    if [[ "$step" == *"chmod 000"* && "$EUID" == 0 && ${#run_as[@]} == 0 ]]; then
      # Root reads any file: the program runs as nobody, who cannot.
      chown -R nobody: "$work/home" "$TMPDIR"
      chmod 777 "$work"
      run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    (cd "$config_dir/" && eval "$step")
    before[$i]=""
    [[ -z "$kept" ]] || before[$i]=$(cd "$config_dir/" && md5sum <"$kept" && stat -c %a "$kept")
    [[ "$name" != "state not JSON" ]] || unparsed=$(cat "$config_dir/state.json")
  done
  named=$(grep -o '"last_opened_file": "[^"]*"' "$config_dir/state.json" || true)
  names=$(for i in $start; do IFS='|' read -r name _ <<<"${rows[$i]}"; printf '%s; ' "$name"; done)

  launch "$1"
  wait_for drawn || fail "$names: no window drawn"
  if [[ -n "$unparsed" ]]; then
    # Moving the window records its place, which replaces the unreadable state.
    xdotool windowmove "$(quorvel_window)" 40 30
    moved() { file_holds "$config_dir/state.json" '"window_x": 40'; }
    wait_for moved || fail "$names: moving the window did not reach state.json: $(cat "$config_dir/state.json")"
  fi
  close_window "$2"

  for i in $start; do
    IFS='|' read -r name step said kept <<<"${rows[$i]}"
    [[ -z "$said" ]] || grep -q "$said" "$work/demo.log" || fail "$name: the log does not say \"$said\""
    if [[ -n "$kept" ]]; then
      after=$(cd "$config_dir/" && md5sum <"$kept" && stat -c %a "$kept")
      [[ "$after" == "${before[$i]}" ]] || fail "$name: $kept was changed"
    fi
  done
  if [[ -n "$unparsed" ]]; then
    [[ "$(cat "$config_dir/state.json.bak")" == "$unparsed" ]] || fail "$names: no state.json.bak with the unreadable state"
    grep -q '"window_width"' "$config_dir/state.json" || fail "$names: state.json was not written anew"
  else
    grep -qF "$named" "$config_dir/state.json" || fail "$names: state.json no longer names the last file"
    [[ ! -e "$config_dir/state.json.bak" ]] || fail "$names: state.json.bak written for a readable state.json"
  fi
  [[ ! -e "$config_dir/settings.json.bak" ]] || fail "$names: settings.json.bak written, yet nothing saved the settings"
  echo "ok: $names"
done
echo "ok"
