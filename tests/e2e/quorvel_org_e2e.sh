#!/usr/bin/env bash
# Org commands through the minibuffer of quorvel: on the restored note's first
# heading ctrl-c ctrl-q opens "Set tags:" (the label drawn inside the
# minibuffer's reported bounds), "work" and Enter tag the heading; ctrl-c
# ctrl-x p, "effort", Enter, "1:00", Enter give it a property drawer; after
# saving, a.org holds ":work:" aligned for column 77 and the drawer line.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_org_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1"

IFS=, read -r wx wy ww wh <<<"$(state window)"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# The tag prompt, drawn in the bottom line while it is open.
xdotool key ctrl+c ctrl+q
tag_prompt() { load_state; [[ "${reported[minibuffer_line]-}" == "Set tags:"* ]]; }
wait_for tag_prompt || fail "no tag prompt: $(state minibuffer_line)"
label_drawn() {
  local b
  load_state
  b="${reported[minibuffer-line]-}"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  (( by + bh <= wh )) || return 1
  shot tags && inked "$work/tags.png" "$((wx + bx))" "$((wy + by))" 200 "$bh"
}
wait_for label_drawn || fail "the prompt label is not drawn in the minibuffer's bounds"
xdotool type --delay 30 "work"
xdotool key Return
first_line() { state text | sed 's/\\n.*//'; }
tagged() { load_state; local text=${reported[text]-}; [[ "${text%%\\n*}" == "* Heading one"*":work:" ]]; }
wait_for tagged || fail "the heading was not tagged: $(state text)"
line="$(first_line)"
(( ${#line} == 77 )) || fail "the tags do not end in column 77: '$line' (${#line})"

# The property, in two prompts; the value prompt opens after the key prompt closed.
xdotool key ctrl+c ctrl+x p
key_prompt() { load_state; [[ "${reported[minibuffer_line]-}" == "Property: "* ]]; }
wait_for key_prompt || fail "no property prompt: $(state minibuffer_line)"
xdotool type --delay 30 "effort"
xdotool key Return
value_prompt() { load_state; [[ "${reported[minibuffer_line]-}" == "Value for effort: "* ]]; }
wait_for value_prompt || fail "no value prompt: $(state minibuffer_line)"
xdotool type --delay 30 "1:00"
xdotool key Return
drawer() { load_state; [[ "${reported[text]-}" == *'\n:PROPERTIES:\n:effort: 1:00\n:END:\n'* ]]; }
wait_for drawer || fail "no property drawer: $(state text)"
shot property

# Saved, the note holds both.
xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]] && grep -q ':work:$' "$work/home/notes/a.org"; }
wait_for saved || fail "a.org was not saved: $(cat "$work/home/notes/a.org")"
head -1 "$work/home/notes/a.org" | grep -qx '\* Heading one  *:work:' || fail "a.org's heading: $(head -1 "$work/home/notes/a.org")"
[[ "$(head -1 "$work/home/notes/a.org" | wc -c)" == 78 ]] || fail "a.org's tags are not aligned for column 77"
grep -qix ':effort: 1:00' "$work/home/notes/a.org" || fail "no drawer line in a.org: $(cat "$work/home/notes/a.org")"
echo "ok"
