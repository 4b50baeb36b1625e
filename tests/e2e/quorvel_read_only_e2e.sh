#!/usr/bin/env bash
# Notes the program may not replace, as a person meets them: a.org of mode 444
# opens read-only (the report and the header say so); letters, BackSpace and
# Return say "a.org is read-only" and change nothing, C-x C-s writes nothing,
# and a.org keeps its text and its mode. c.org, writable, in a folder that
# takes no new file (immutable; skipped where that cannot be set): typed text
# and C-x C-s write it in place ("... the save was not atomic"), and the save
# before a switch to a.org does too, without holding the switch back.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_read_only_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
locked="$notes/locked"
mkdir -p "$locked" "$config_dir"
printf '* Heading one\nSome text of a.org\n' >"$notes/a.org"
chmod 444 "$notes/a.org"
printf '* Locked folder\n' >"$locked/c.org"
# The folder must be freed again before the clean-up removes it.
unlock() { chattr -i "$locked" 2>/dev/null || true; }
trap 'unlock; cleanup' EXIT
printf '{\n  "last_opened_file": "%s"\n}' "$notes/a.org" >"$config_dir/state.json"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
opened() { load_state; [[ "${reported[document]-}" == "$1" ]]; }
line() { load_state; [[ "${reported[minibuffer_line]-}" == "$1" ]]; }
line_starts() { load_state; [[ "${reported[minibuffer_line]-}" == "$1"* ]]; }
wait_for opened "$notes/a.org" || fail "quorvel did not show a.org"
[[ "$(state read_only)" == 1 ]] || fail "a.org of mode 444 did not open read-only"
focus_editor
original="$(state text)"

xdotool type --delay 40 "hello"
wait_for line "a.org is read-only" || fail "typing into a.org said: $(state minibuffer_line)"
xdotool key BackSpace Return
pause 0.3
[[ "$(state text)" == "$original" && "$(state dirty)" == 0 ]] || fail "keys changed the read-only note: $(state text)"
shot read_only
xdotool key ctrl+x ctrl+s
wait_for line "No changes need to be saved" || fail "C-x C-s on a.org said: $(state minibuffer_line)"
[[ "$(cat "$notes/a.org")" == $'* Heading one\nSome text of a.org' ]] || fail "a.org changed on disk: $(cat "$notes/a.org")"
[[ "$(stat -c %a "$notes/a.org")" == 444 && ! -e "$notes/a.org~" && ! -e "$notes/#a.org#" ]] ||
  fail "a.org was replaced: $(ls -la "$notes")"

if ! chattr +i "$locked" 2>/dev/null || touch "$locked/probe" 2>/dev/null; then
  echo "skipped: no folder here can be made to refuse new files"
  echo "ok"
  exit 0
fi
xdotool key ctrl+x ctrl+f ctrl+a ctrl+k
wait_for line "Find file: " || fail "no Find file prompt: $(state minibuffer_line)"
xdotool type --delay 20 "$locked/c.org"
xdotool key Return
wait_for opened "$locked/c.org" || fail "c.org was not opened: $(state document)"
[[ "$(state read_only)" == 0 ]] || fail "c.org, writable, opened read-only"
xdotool type --delay 40 "Kept "
wait_for has_state dirty 1 || fail "typing did not reach c.org"
xdotool key ctrl+x ctrl+s
wait_for line_starts "Wrote c.org in place" || fail "C-x C-s on c.org said: $(state minibuffer_line)"
[[ "$(state minibuffer_line)" == *"not atomic"* ]] || fail "the in-place save was not called so: $(state minibuffer_line)"
file_holds "$locked/c.org" "Kept * Locked folder" || fail "c.org on disk: $(cat "$locked/c.org")"
xdotool type --delay 40 "More "
wait_for has_state dirty 1 || fail "typing did not reach c.org again"
xdotool key ctrl+x ctrl+f ctrl+a ctrl+k
wait_for line "Find file: " || fail "no second Find file prompt: $(state minibuffer_line)"
xdotool type --delay 20 "$notes/a.org"
xdotool key Return
wait_for opened "$notes/a.org" || fail "the switch to a.org was held back: $(state document) $(state minibuffer_line)"
file_holds "$locked/c.org" "Kept More * Locked folder" || fail "the save before the switch lost c.org's edits: $(cat "$locked/c.org")"
[[ "$(ls -A "$locked")" == "c.org" ]] || fail "the locked folder holds more than c.org: $(ls -A "$locked")"
echo "ok"
