#!/usr/bin/env bash
# The editing keys every Linux text field has, in the note: Ctrl+End goes to
# the end of the note, Ctrl+Home to its start, Ctrl+Left back by a word,
# Shift+Insert pastes what another program put on the clipboard there, and
# ctrl-x ctrl-s writes the note with the paste. A screenshot shows the note.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_linux_keys_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
original=$'alpha beta gamma\nsecond line\n'
start_quorvel "$1" "$original"
IFS=, read -r wx wy _ _ <<<"$(state window)"
focus_editor

at() { load_state; [[ "${reported[selection]-}" == "$1,$1" ]]; }
xdotool key ctrl+End
wait_for at "${#original}" || fail "Ctrl+End did not go to the end of the note: selection $(state selection)"
xdotool key ctrl+Home
wait_for at 0 || fail "Ctrl+Home did not go to the start of the note: selection $(state selection)"
# From the end of the first line back by a word: the start of "gamma".
xdotool key End ctrl+Left
wait_for at 11 || fail "Ctrl+Left did not go back to the start of the word: selection $(state selection)"

printf 'PASTED ' | xclip -selection clipboard -i &
xclip_pid=$!
trap 'kill "$xclip_pid" 2>/dev/null || true; cleanup' EXIT
owned() { [[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" == "PASTED " ]]; }
wait_for owned || fail "xclip does not own the clipboard"
xdotool key shift+Insert
pasted() { load_state; [[ "${reported[text]-}" == 'alpha beta PASTED gamma\nsecond line\n' ]]; }
wait_for pasted || fail "Shift+Insert did not paste at the cursor: $(state text)"
wait_for at 18 || fail "the cursor is not after the paste: selection $(state selection)"

IFS=, read -r ex ey ew eh <<<"$(state editor)"
drawn() { shot pasted && inked "$work/pasted.png" "$((wx + ex))" "$((wy + ey))" "$ew" 60; }
wait_for drawn || fail "the note is not drawn in the editor"

xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "the note was not saved"
[[ "$(cat "$work/home/notes/a.org")" == $'alpha beta PASTED gamma\nsecond line' ]] ||
  fail "a.org does not hold the pasted word: $(cat "$work/home/notes/a.org")"
echo "ok"
