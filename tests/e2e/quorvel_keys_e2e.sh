#!/usr/bin/env bash
# Types into the main window of quorvel and checks what the keys do: "* Hello"
# reaches the note and the header draws its unsaved-changes dot; ctrl-c shows
# "C-c-" in the bottom line; escape ends the chord; C-u 3 x types "xxx".
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_keys_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1"

IFS=, read -r wx wy ww wh <<<"$(state window)"
# Whether the mean gray of a part of an image is below 0.8.
coloured() { [[ "$(convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:mean < 0.8]' info:)" == 1 ]]; }
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# Typing reaches the note, which becomes dirty; the dot is drawn in the header.
xdotool type --delay 30 "* Hello"
typed() { load_state; [[ "${reported[text]-}" == "* Hello"* && "${reported[dirty]-}" == 1 ]]; }
wait_for typed || fail "the typed text did not reach the note"
# drawn KEY SHOT TEST: the reported bounds of KEY, in a fresh screenshot, pass TEST FILE X Y W H.
drawn() {
  local b
  load_state
  b="${reported[$1]-}"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  shot "$2" && "$3" "$work/$2.png" "$((wx + bx))" "$((wy + by))" "$bw" "$bh"
}
wait_for drawn dirty-dot typed coloured || fail "no unsaved-changes dot in the header"
# The name is in the header's muted colour, lighter than what `inked` asks for;
# the dot beside it may still be growing in.
lettered() { [[ "$(convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:minima < 0.75]' info:)" == 1 ]]; }
IFS=, read -r nx ny nw nh <<<"$(state document-name)"
lettered "$work/typed.png" "$((wx + nx))" "$((wy + ny))" "$nw" "$nh" || fail "no name in the header"

# A pending chord shows in the bottom line.
xdotool key ctrl+c
chord() { load_state; [[ "${reported[pending_keys]-}" == "C-c-" && "${reported[minibuffer_line]-}" == "C-c-" ]]; }
wait_for chord || fail "the bottom line does not show C-c-"
wait_for drawn minibuffer-line chord inked || fail "no ink in the bottom line"

# Escape ends the chord; C-u 3 x types three x.
xdotool key Escape
no_chord() { load_state; [[ -z "${reported[pending_keys]-}" ]]; }
wait_for no_chord || fail "the chord did not end"
xdotool key ctrl+u 3 x
repeated() { load_state; [[ "${reported[text]-}" == "* Helloxxx"* ]]; }
wait_for repeated || fail "C-u 3 x did not type xxx: $(state text)"
[[ "$(state text)" != "* Helloxxxx"* ]] || fail "C-u 3 x typed more than three"
shot done
echo "ok"
