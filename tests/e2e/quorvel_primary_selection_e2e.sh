#!/usr/bin/env bash
# The X primary selection, as in every Linux text field: text selected in the
# editor (shift+End) is what another program (xclip) reads as the primary
# selection; a middle click below the text pastes what another program put
# there, at the end of the note; ctrl-x ctrl-s writes it to a.org. The
# clipboard is left alone throughout.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_primary_selection_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1" $'* Alpha\nbeta gamma\n'
focus_editor

xdotool key Down shift+End
selected() { load_state; [[ "${reported[selection]-}" == 8,18 ]]; }
wait_for selected || fail "shift+End did not select the second line: $(state selection)"
primary() { [[ "$(timeout 5 xclip -o -selection primary 2>/dev/null)" == "$1" ]]; }
wait_for primary "beta gamma" || fail "the primary selection holds '$(timeout 5 xclip -o -selection primary 2>/dev/null)'"
[[ -z "$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" ]] || fail "selecting wrote the clipboard"

printf 'from elsewhere' | xclip -selection primary -i &
xclip_pid=$!
trap 'kill "$xclip_pid" 2>/dev/null || true; cleanup' EXIT
wait_for primary "from elsewhere" || fail "xclip does not own the primary selection"
IFS=, read -r wx wy _ _ <<<"$(state window)"
IFS=, read -r ex ey ew eh <<<"$(state editor)"
# Far below the two lines: the click lands at the end of the note.
xdotool mousemove "$((wx + ex + 200))" "$((wy + ey + eh - 60))" click 2
pasted() { load_state; [[ "${reported[text]-}" == '* Alpha\nbeta gamma\nfrom elsewhere' ]]; }
wait_for pasted || fail "the middle click pasted: $(state text)"
shot pasted
xdotool key ctrl+x ctrl+s
wait_for has_state dirty 0 || fail "ctrl-x ctrl-s did not save"
[[ "$(cat "$work/home/notes/a.org")" == $'* Alpha\nbeta gamma\nfrom elsewhere' ]] || fail "a.org: $(cat "$work/home/notes/a.org")"
echo "ok"
