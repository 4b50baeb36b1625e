#!/usr/bin/env bash
# Typing and paging through a long note (1 MiB of the note generator's
# sections): Page Down from the top twenty times, a word typed there, three
# pages on another, eight pages back a third before the first two. The screen after the paging shows text; the note saved with
# C-x C-s is the note as it was with the three words where they were typed,
# and nothing else changed.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_long_note_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
python3 "$(dirname "$0")/../support/make-note.py" "$work/long.org" 1048576
start_quorvel "$1" "$(cat "$work/long.org")"
file="$work/home/notes/a.org"
cp "$file" "$work/before.org"
focus_editor
IFS=, read -r wx wy _ _ <<<"$(state window)"

xdotool key ctrl+Home
wait_for has_state cursor_line 0 || fail "ctrl+Home did not go to the top: line $(state cursor_line)"
# Each page waited for, so that a slow build cannot queue keys past the next word's place.
page() {
  local key=$1 times=$2 i line
  for ((i = 0; i < times; i++)); do
    line=$(state cursor_line)
    xdotool key "$key"
    moved() { load_state; [[ "${reported[cursor_line]-}" != "$line" ]]; }
    wait_for moved || fail "$key did not move the cursor from line $line"
  done
}
# A word and a blank typed where the cursor is, waited for by the cursor's byte offset.
word() {
  local w=$1 at
  at=$(state cursor)
  xdotool type --delay 20 "$w "
  typed() { load_state; [[ "${reported[cursor]-}" == "$((at + ${#w} + 1))" ]]; }
  wait_for typed || fail "$w was not typed at byte $at: the cursor is at $(state cursor)"
}
page Next 20
word Zq1
page Next 3
word Zq2
page Prior 8
word Zq3

shot paged
IFS=, read -r ex ey ew eh <<<"$(state editor)"
inked "$work/paged.png" "$((wx + ex))" "$((wy + ey))" "$ew" "$eh" || fail "no text drawn in the editor after the paging"

xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "ctrl-x ctrl-s did not save"
python3 - "$work/before.org" "$file" <<'EOF' || fail "the saved note is not the note with the three words typed"
import re, sys
before, after = (open(p, encoding="utf-8").read() for p in sys.argv[1:3])
at = [after.find(w + " ") for w in ("Zq1", "Zq2", "Zq3")]
assert all(a > 0 and after.count(w + " ") == 1 for a, w in zip(at, ("Zq1", "Zq2", "Zq3"))), f"not each once: {at}"
assert at[2] < at[0] < at[1], f"not where they were typed: {at}"
for w in ("Zq1 ", "Zq2 ", "Zq3 "):
    after = after.replace(w, "", 1)
# Saving aligns the tags of headings to their column: the blanks before them may differ.
tags = re.compile(r"^(\*+ .*?)[ \t]+(:[^ \t\n]+:)$", re.M)
assert tags.sub(r"\1 \2", after) == tags.sub(r"\1 \2", before), "other text of the note changed"
EOF
echo "ok"
