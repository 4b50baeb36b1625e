#!/usr/bin/env bash
# The "system" theme mode follows the desktop's colour scheme, read from a
# stand-in settings portal on a session bus of the test's own: the program
# starts dark when the portal says dark (1), turns light when it announces no
# preference (0) and dark again on 1, each time drawn so (the editor's
# background checked on the screenshot). With the portal gone, a new start is
# light. A mode of "light" set in the state file is kept whatever the desktop
# says.
#   quorvel_dark_mode_e2e.sh QUORVEL SETTINGS_PORTAL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
command -v dbus-daemon >/dev/null || { echo "dbus-daemon is not installed"; exit 77; }

dbus_pid="" portal_pid=""
stop_bus() {
  [[ -n "$portal_pid" ]] && kill "$portal_pid" 2>/dev/null && wait "$portal_pid" 2>/dev/null || true
  [[ -n "$dbus_pid" ]] && kill "$dbus_pid" 2>/dev/null && wait "$dbus_pid" 2>/dev/null || true
  portal_pid="" dbus_pid=""
}
trap 'stop_bus; cleanup' EXIT

dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>"$work/bus.log" &
dbus_pid=$!
wait_for test -s "$work/bus" || fail "dbus-daemon did not start: $(cat "$work/bus.log")"
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")"
mkfifo "$work/portal_in"
"$2" 1 <"$work/portal_in" >"$work/portal.log" 2>&1 &
portal_pid=$!
exec {portal_fd}>"$work/portal_in"
wait_for file_holds "$work/portal.log" ready || fail "the stand-in portal did not start: $(cat "$work/portal.log")"
# The desktop's scheme, as the portal announces it.
announce() { echo "$1" >&"$portal_fd"; wait_for file_holds "$work/portal.log" "changed $1" || fail "the portal did not take $1"; }

mkdir -p "$config_dir"
printf '{\n  "theme": {"mode": "system"},\n  "animations": false\n}' >"$(config settings.json)"
start_quorvel "$1"
focus_editor

# The gray (0 to 1) of the editor's background: a strip at its bottom right, where no text is.
editor_gray() {
  local ex ey ew eh wx wy
  IFS=, read -r wx wy _ _ <<<"$(state window)"
  IFS=, read -r ex ey ew eh <<<"$(state editor)"
  shot editor
  convert "$work/editor.png" -crop "40x20+$((wx + ex + ew - 60))+$((wy + ey + eh - 40))" +repage \
    -colorspace gray -format '%[fx:mean]' info:
}
drawn() {
  load_state
  [[ "${reported[theme_mode]-}" == "$1" ]] || return 1
  local gray
  gray="$(editor_gray)"
  if [[ "$1" == dark ]]; then awk -v g="$gray" 'BEGIN { exit !(g < 0.3) }'; else awk -v g="$gray" 'BEGIN { exit !(g > 0.7) }'; fi
}
wait_for drawn dark || fail "the window did not start dark: $(state theme_mode), gray $(editor_gray)"
announce 0
wait_for drawn light || fail "no preference did not turn the window light: $(state theme_mode), gray $(editor_gray)"
announce 1
wait_for drawn dark || fail "dark did not turn the window dark again: $(state theme_mode), gray $(editor_gray)"

# Without a portal (a bus nobody serves) the desktop counts as light.
kill "$demo_pid"; wait "$demo_pid" 2>/dev/null || true
rm -f "$work/state"  # the next start writes its own
kill "$portal_pid"; wait "$portal_pid" 2>/dev/null || true
portal_pid=""
start_quorvel "$1"
focus_editor
wait_for drawn light || fail "without a portal the window is not light: $(state theme_mode)"

# A mode the user chose stays, portal or not.
"$2" 1 <"$work/portal_in" >"$work/portal.log" 2>&1 &
portal_pid=$!
wait_for file_holds "$work/portal.log" ready || fail "the stand-in portal did not start again"
kill "$demo_pid"; wait "$demo_pid" 2>/dev/null || true
rm -f "$work/state"  # the next start writes its own
printf '{\n  "theme": {"mode": "light"},\n  "animations": false\n}' >"$(config settings.json)"
start_quorvel "$1"
focus_editor
wait_for drawn light || fail "the light mode did not stay light: $(state theme_mode)"
announce 1
pause 0.5
drawn light || fail "the light mode followed the desktop to dark"
echo "PASS"
