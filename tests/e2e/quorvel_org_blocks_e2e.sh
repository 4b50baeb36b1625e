#!/usr/bin/env bash
# Org commands leave the lines of blocks alone and edit what is under the
# cursor: Tab and Return on "|" lines inside a source block neither align nor
# add a row (Return is a plain line break), C-c C-c in an example block ticks
# no checkbox, C-c . inside a timestamp changes that timestamp's date, and a
# footnote at a heading's column 0 is refused with a message. Judged by a.org
# on disk after C-x C-s: unchanged but for what was typed.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_org_blocks_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
note='* Shell
#+begin_src sh
  ls | grep foo
|-----|-------|
#+end_src
#+begin_example
- [ ] not a task
#+end_example
* Standup
Due <2026-12-18 Fri> soon
'
start_quorvel "$1" "$note"
focus_editor

# To the start of line N (0-based) of the note.
to_line() {
  xdotool key --delay 10 --repeat 14 Up
  wait_for cursor_at 0 || fail "the cursor did not reach the first line: $(state cursor_line)"
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Home
}
cursor_at() { load_state; [[ "${reported[cursor_line]-}" == "$1" ]]; }

# Tab and Return at the end of the shell pipe line, then a typed word.
to_line 2
wait_for cursor_at 2 || fail "the cursor is not on the pipe line: $(state cursor_line)"
xdotool key End Tab Return
xdotool type --delay 30 "xy"
typed() { load_state; [[ "${reported[text]-}" == *'  ls | grep foo\n'*'xy\n|-----|-------|\n'* ]]; }
wait_for typed || fail "Tab or Return acted as a table command in a source block: $(state text)"

# Tab on the Markdown rule inside the block.
to_line 4
wait_for cursor_at 4 || fail "the cursor is not on the rule line: $(state cursor_line)"
xdotool key Right Tab

# C-c C-c on the example's checkbox line.
to_line 7
wait_for cursor_at 7 || fail "the cursor is not on the checkbox line: $(state cursor_line)"
xdotool key End ctrl+c ctrl+c

# C-c . inside the timestamp, the next day picked: that timestamp changes.
to_line 10
wait_for cursor_at 10 || fail "the cursor is not on the timestamp line: $(state cursor_line)"
xdotool key Right Right Right Right Right Right Right
xdotool key ctrl+c period
picker() { load_state; [[ "${reported[date_picker]-}" == 1 ]]; }
wait_for picker || fail "C-c . did not open the date picker"
shot picker
xdotool key Right Return
restamped() { load_state; [[ "${reported[text]-}" == *'\nDue <2026-12-19 Sat> soon\n'* ]]; }
wait_for restamped || fail "C-c . did not change the timestamp under the cursor: $(state text)"

# A footnote at column 0 of a heading is refused, and says so.
to_line 9
wait_for cursor_at 9 || fail "the cursor is not on the heading: $(state cursor_line)"
xdotool key ctrl+c ctrl+x f
refused() { load_state; [[ "${reported[minibuffer_line]-}" == *"Cannot insert a footnote here"* ]]; }
wait_for refused || fail "no refusal for a footnote at a heading's column 0: $(state minibuffer_line)"
shot refused

xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "a.org was not saved"
expected='* Shell
#+begin_src sh
  ls | grep foo
xy
|-----|-------|
#+end_src
#+begin_example
- [ ] not a task
#+end_example
* Standup
Due <2026-12-19 Sat> soon'
got="$(cat "$work/home/notes/a.org")"
# Return may indent the new line as the one above: the typed word is what counts.
got_plain="$(sed 's/^ *xy$/xy/' <<<"$got")"
[[ "$got_plain" == "$expected" ]] || fail "a.org changed beyond what was typed:
$(diff <(echo "$expected") <(echo "$got") || true)"
echo "ok"
