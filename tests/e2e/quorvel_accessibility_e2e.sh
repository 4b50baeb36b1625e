#!/usr/bin/env bash
# Quorvel as a screen reader reads it. A private session bus with the
# accessibility bus on it (the bus launcher and the registry), assistive
# technology switched on there, then the program; quorvel_atspi.py reads it
# through AT-SPI as Orca does: the application "Quorvel" and its window; the
# menu bar with "File", "Edit" and "Org"; the editor as a text object that
# holds the note, focused, whose text and caret follow keys typed with
# xdotool (with the events a screen reader follows); the header's "Toggle preview" button pressed through AT-SPI, the
# preview then on screen; the sidebar's rows by the notes' titles; the
# settings window opened through the menu's item, its fields with their
# values as settings.json holds them (the Animations switch off), the switch
# toggled through AT-SPI as a click toggles it; the Find file prompt as a
# field named by its prompt, focused, and Tab's completions as a list; the
# graph's nodes as a list of the notes' titles.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_accessibility_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
atspi="$(dirname "$0")/quorvel_atspi.py"
launcher=/usr/libexec/at-spi-bus-launcher
registry=/usr/libexec/at-spi2-registryd
[[ -x "$launcher" && -x "$registry" ]] || fail "at-spi2-core is not installed"

bus_pids=()
stop_buses() {
  local p
  for p in "${bus_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  cleanup
}
trap stop_buses EXIT

start_display
# The session bus, private to this test; everything below talks on it.
mkfifo "$work/bus"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
bus_pids+=($!)
read -r -t 30 address <"$work/bus" || fail "the session bus did not start: $(cat "$work/dbus.log")"
export DBUS_SESSION_BUS_ADDRESS="$address"
unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
bus_pids+=($!)
a11y_bus() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
wait_for a11y_bus || fail "the accessibility bus did not start: $(cat "$work/launcher.log")"
"$registry" >"$work/registry.log" 2>&1 &
bus_pids+=($!)
# What a screen reader does when it starts: assistive technology is on.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null ||
  fail "could not switch assistive technology on"

mkdir -p "$work/home/notes" "$config_dir"
printf '#+TITLE: Shopping list\n* Fruit\n' >"$work/home/notes/b.org"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}\n' "$work/home/notes" >"$config_dir/settings.json"
start_quorvel "$1" $'* Heading one\nSome text of a.org\n'
# Debian's own Python, which has pyatspi (another python3 may come first on the path).
reader() { /usr/bin/python3 "$atspi" "$@"; }

# The application and its window, titled as the X window is.
wid=$(quorvel_window)
title=$(xdotool getwindowname "$wid")
reader window "$title" >/dev/null || fail "no window $title of an application Quorvel: $(reader windows 2>&1)"

# The menu bar, read from the menus themselves.
menus=$(reader menus) || fail "no menu bar"
for m in File Edit Org; do
  grep -qx "$m" <<<"$menus" || fail "the menu bar has no $m menu: $menus"
done
reader menu-item File Save >/dev/null || fail "the File menu has no Save item"

# The editor: its text is the note's; typing moves the caret and changes the text.
focus_editor
out=$(reader text Note) || fail "no text object for the editor"
caret=$(head -1 <<<"$out")
[[ "$(tail -n +2 <<<"$out")" == *"Some text of a.org"* ]] || fail "the editor's text is not the note's: $out"
[[ "$caret" =~ ^[0-9]+$ ]] || fail "the editor has no caret: $out"
reader focused Note >/dev/null || fail "the editor does not read as focused"
xdotool type --delay 60 'xyz'
reader wait-text Note xyz >/dev/null || fail "the typed text did not reach the text object"
reader wait-caret Note "$((caret + 3))" >/dev/null || fail "the caret did not follow the typing"
xdotool key Left
reader wait-caret Note "$((caret + 2))" >/dev/null || fail "the caret did not follow Left"
# What a screen reader follows while one types: the insertions and the caret's moves.
events=$(reader typing-events Note 'ab') || fail "typing sent no text and caret events: $events"
reader wait-text Note xyabz >/dev/null || fail "the second typing did not reach the text object"

# A header button pressed through AT-SPI does what a click does: the preview shows.
[[ -z "$(state preview-pane)" ]] || fail "the preview shows before the press"
reader press "Toggle preview" || fail "no Toggle preview button to press"
previewed() { load_state; [[ -n "${reported[preview-pane]-}" ]]; }
wait_for previewed || fail "pressing Toggle preview through AT-SPI did not show the preview"
IFS=, read -r wx wy _ _ <<<"$(state window)"
IFS=, read -r px py pw ph <<<"$(state preview-pane)"
preview_drawn() { shot preview && inked "$work/preview.png" "$((wx + px))" "$((wy + py))" "$pw" "$((ph / 3))"; }
wait_for preview_drawn || fail "the preview is not on screen after the press"

# The sidebar's rows by the notes' titles, once its header button shows it.
reader press "Show sidebar" || fail "no Show sidebar button to press"
rows=$(reader rows) || fail "no rows in the sidebar: $(reader dump 2>&1)"
grep -qx "Shopping list" <<<"$rows" || fail "no row titled Shopping list: $rows"

# The settings window, opened through the menu's item; its fields with their values.
reader choose Quorvel "Settings…" >/dev/null || fail "no Settings… item in the Quorvel menu"
wait_for titled Settings >/dev/null || fail "the Settings item did not open the settings window"
reader window Settings >/dev/null || fail "the settings window is not read: $(reader windows 2>&1)"
shot settings
field=$(reader field Settings Animations) || fail "no Animations field in the settings window"
[[ "$field" == $'toggle button\nunchecked' ]] || fail "the Animations field does not read as the switch that is off: $field"
# Toggled through AT-SPI, the switch does what a click does: settings.json says so.
reader toggle Settings Animations || fail "the Animations switch cannot be toggled"
saved() { file_holds "$config_dir/settings.json" '"animations": true'; }
wait_for saved || fail "toggling Animations through AT-SPI did not write animations: true"
field=$(reader field Settings Animations)
[[ "$field" == $'toggle button\nchecked' ]] || fail "the Animations switch does not read as on: $field"
# The minibuffer reads as a field named by its prompt; Tab's completions as a list.
focus_window "$wid"
xdotool key --delay 1 ctrl+x ctrl+f
prompt=$(reader text "Find file:") || fail "the Find file prompt is not read: $(reader dump 2>&1 | grep -v 'menu item')"
[[ "$prompt" == *"/notes/"* ]] || fail "the Find file field does not hold the notes folder: $prompt"
reader focused "Find file:" >/dev/null || fail "the Find file field does not read as focused"
xdotool key Tab
completions=$(reader list "Possible completions") || fail "Tab's completions are not read as a list"
grep -qx "b.org" <<<"$completions" || fail "b.org is not among the completions: $completions"
xdotool key ctrl+g

# The graph's nodes, drawn on a canvas, read as a list of the notes' titles.
reader choose View "Turn On Graph View" >/dev/null || fail "no Turn On Graph View item in the View menu"
nodes=$(reader list "Note graph") || fail "the graph's nodes are not read as a list"
grep -qx "Shopping list" <<<"$nodes" || fail "the graph has no node Shopping list: $nodes"
echo "accessibility e2e: passed"
