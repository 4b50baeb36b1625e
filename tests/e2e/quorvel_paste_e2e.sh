#!/usr/bin/env bash
# A paste of a clipboard of 1.5 MB that another program (xclip) owns, which X
# sends in pieces: ctrl+alt+v at the end of the note inserts all of it (the
# cursor on the last line, the view following it there, pasted lines drawn),
# and ctrl-x ctrl-s writes the note with every pasted byte.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_paste_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
original=$'* Heading one\nSome text of a.org\n'
start_quorvel "$1" "$original"
IFS=, read -r wx wy _ _ <<<"$(state window)"
focus_editor

seq -f 'pasted line %06g of a large clipboard' 1 40000 >"$work/paste.txt"
(( $(wc -c <"$work/paste.txt") > 1500000 )) || fail "the clipboard text is too small"
xclip -selection clipboard -i "$work/paste.txt" &
xclip_pid=$!
trap 'kill "$xclip_pid" 2>/dev/null || true; cleanup' EXIT
owned() { [[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null | head -c 11)" == "pasted line" ]]; }
wait_for owned || fail "xclip does not own the clipboard"

xdotool key ctrl+End ctrl+alt+v
at_end() { load_state; [[ "${reported[cursor_line]-}" == 40002 ]]; }
wait_for at_end || fail "ctrl+alt+v did not paste the clipboard: cursor on line $(state cursor_line)"
follows() {
  local first end
  load_state
  IFS=, read -r first end <<<"${reported[drawn_lines]-}"
  [[ -n "$first" && -n "$end" ]] && (( first <= 40002 && 40002 <= end ))
}
wait_for follows || fail "the view did not follow the cursor to the end of the paste: drawn lines $(state drawn_lines)"
IFS=, read -r ex ey ew eh <<<"$(state editor)"
# Ink below the top rows of the editor is pasted text.
# The screen may be a frame behind the report: the screenshot is taken until it shows them.
pasted_drawn() { shot pasted && inked "$work/pasted.png" "$((wx + ex))" "$((wy + ey + 120))" "$ew" "$((eh - 140))"; }
wait_for pasted_drawn || fail "no pasted line drawn in the editor"

xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "the note was not saved"
{ printf '%s' "$original"; cat "$work/paste.txt"; } | cmp -s - "$work/home/notes/a.org" ||
  fail "a.org does not hold the note and the whole paste: $(wc -c <"$work/home/notes/a.org") bytes"
echo "ok"
