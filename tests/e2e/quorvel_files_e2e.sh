#!/usr/bin/env bash
# Saves, exports and quits quorvel from its keys and its drawn menu: typing
# into the restored a.org and ctrl-x ctrl-s writes it (the old text kept in
# a.org~) and the bottom line says "Wrote a.org"; after another program
# rewrote a.org, the next save asks and, told "y", keeps that text in a.org~; keys typed right
# after ctrl-x ctrl-f reach its prompt, not the note; File ▸ Export ▸ Markdown
# writes a.md; a second export asks before replacing it and "y" replaces it;
# ctrl-x ctrl-c ends the program with status 0.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_files_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1"

note="$work/home/notes/a.org"
original="$(cat "$note")"
IFS=, read -r wx wy ww wh <<<"$(state window)"
# drawn KEY SHOT: the reported bounds of KEY hold ink in a fresh screenshot.
drawn() {
  local b
  load_state
  b="${reported[$1]-}"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  shot "$2" && inked "$work/$2.png" "$((wx + bx))" "$((wy + by))" "$bw" "$bh"
}
# click KEY: a left click in the middle of the reported bounds of KEY.
click() {
  local b
  b="$(state "$1")"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))" click 1
}
line() { load_state; [[ "${reported[minibuffer_line]-}" == "$1" ]]; }
line_starts() { load_state; [[ "${reported[minibuffer_line]-}" == "$1"* ]]; }
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# Typing makes the note dirty; C-x C-s writes it and keeps the old text as a.org~.
xdotool type --delay 30 "Typed "
typed() { load_state; [[ "${reported[text]-}" == "Typed "* && "${reported[dirty]-}" == 1 ]]; }
wait_for typed || fail "the typed text did not reach the note: $(state text)"
xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]] && grep -q "^Typed \* Heading one" "$note"; }
wait_for saved || fail "ctrl-x ctrl-s did not write a.org: $(cat "$note")"
[[ "$(cat "$note~")" == "$original" ]] || fail "a.org~ does not hold the old text"
wait_for line "Wrote a.org" || fail "the bottom line does not say Wrote a.org: $(state minibuffer_line)"
wait_for drawn minibuffer-line wrote || fail "no ink in the bottom line"

# Another program rewrites the open note under unsaved edits; the next save
# asks, "y" replaces it, and the other program's text is kept as a.org~
# instead of being lost.
xdotool type --delay 30 "More "
wait_for typed || fail "the second typing did not reach the note: $(state text)"
printf '* Written by another program\n' >"$note"
xdotool key ctrl+x ctrl+s
wait_for line "a.org changed on disk; overwrite it? (y/n)" || fail "the save over the other text did not ask: $(state minibuffer_line)"
xdotool key y
saved_again() { load_state; [[ "${reported[dirty]-}" == 0 ]] && grep -q "^Typed More \* Heading one" "$note"; }
wait_for saved_again || fail "the second ctrl-x ctrl-s did not write a.org: $(cat "$note")"
[[ "$(cat "$note~")" == "* Written by another program" ]] || fail "the other program's text is lost: a.org~ is $(cat "$note~")"

# C-x C-f asks in the minibuffer here (no file chooser), from the note's
# folder: keys typed at once after it never reach the note, and C-a C-k
# clears the path the prompt starts with.
xdotool key --delay 1 ctrl+x ctrl+f ctrl+a ctrl+k
wait_for line_starts "Find file:" || fail "no Find file prompt: $(state minibuffer_line)"
pause 0.3
[[ "$(state dirty)" == 0 && "$(state text)" == "Typed More * Heading one"* ]] ||
  fail "keys typed after ctrl-x ctrl-f went into the note: $(state text)"
xdotool key ctrl+a ctrl+k
wait_for line "Find file: " || fail "C-a C-k left the prompt's path: $(state minibuffer_line)"
xdotool key ctrl+g
wait_for not line_starts "Find file:" || fail "C-g left the prompt open"

# File ▸ Export ▸ Markdown from the menu.
export_markdown() { choose_menu File Export Markdown; }
export_markdown || fail "the File menu did not open"
exported() { [[ -f "$work/home/notes/a.md" ]] && line "Exported to ~/notes/a.md"; }
wait_for exported || fail "File ▸ Export ▸ Markdown wrote no a.md: $(state minibuffer_line)"
grep -q "Heading one" "$work/home/notes/a.md" || fail "a.md does not hold the note"
shot exported

# A second export asks; "y" replaces the file.
printf 'older export\n' >"$work/home/notes/a.md"
xdotool mousemove "$((wx + ww / 2))" "$((wy + wh / 2))"
export_markdown || fail "the File menu did not open again"
wait_for line "~/notes/a.md exists; replace? (y/n)" || fail "no replace question: $(state minibuffer_line)"
[[ "$(cat "$work/home/notes/a.md")" == "older export" ]] || fail "a.md was replaced before the answer"
shot question
xdotool key y
replaced() { grep -q "Heading one" "$work/home/notes/a.md"; }
wait_for replaced || fail "y did not replace a.md"

# C-x C-c quits with status 0.
xdotool key ctrl+x ctrl+c
wait_for not demo_running || fail "the program did not exit after ctrl-x ctrl-c"
status=0
wait "$demo_pid" || status=$?
demo_pid=""
[[ "$status" == 0 ]] || fail "exit status $status"
echo "ok"
