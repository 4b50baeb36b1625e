#!/usr/bin/env bash
# Showing or hiding the sidebar changes the editor's width, and the long
# soft-wrapped lines of a note wrap anew; the line being written stays in
# view: with the cursor moved down a long note until the view scrolled, each
# ctrl+alt+1 leaves the reported cursor line among the lines drawn, the text
# is drawn, and a typed key lands in that line of a.org after C-x C-s.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_sidebar_keeps_cursor_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
para="words that wrap across the width of the editor and more so once the sidebar takes its share of the window"
note="$(for i in $(seq 1 120); do echo "Paragraph $i $para $para"; done)
"
start_quorvel "$1" "$note"
focus_editor

load_state
IFS=, read -r wx wy ww wh <<<"$(state window)"
in_view() {
  local first end
  load_state
  IFS=, read -r first end <<<"${reported[drawn_lines]-}"
  [[ -n "$first" && -n "$end" && -n "${reported[cursor_line]-}" ]] || return 1
  (( first <= reported[cursor_line] && reported[cursor_line] < end - 1 ))
}
# Down until the view scrolled well down the note, the cursor near its bottom.
scrolled() {
  local first
  load_state
  IFS=, read -r first _ <<<"${reported[drawn_lines]-}"
  [[ -n "$first" ]] && (( first >= 10 ))
}
for _ in $(seq 1 20); do
  scrolled && break
  xdotool key --delay 5 --repeat 10 Down
  sleep 0.2
done
scrolled || fail "the view did not scroll down: drawn lines $(state drawn_lines), cursor line $(state cursor_line)"
wait_for in_view || fail "the cursor left the view while moving: $(state cursor_line) of $(state drawn_lines)"
line=$(state cursor_line)

# Shown, the sidebar narrows the editor; hidden, widens it: the cursor's line
# stays drawn each time.
for step in shown hidden shown; do
  xdotool key ctrl+alt+1
  toggled() {
    load_state
    if [[ $step == shown ]]; then [[ -n "${reported[sidebar_filter]-}" ]]; else [[ -z "${reported[sidebar_filter]-}" ]]; fi
  }
  wait_for toggled || fail "ctrl+alt+1 did not leave the sidebar $step"
  sleep 0.3
  in_view || fail "sidebar $step: cursor line $(state cursor_line) not among the lines drawn $(state drawn_lines)"
  [[ "$(state cursor_line)" == "$line" ]] || fail "sidebar $step moved the cursor to line $(state cursor_line)"
  shot "sidebar_$step"
  inked "$work/sidebar_$step.png" "$((wx + ww - 400))" "$((wy + 80))" 300 "$((wh - 160))" ||
    fail "sidebar $step: no text drawn in the editor"
done

xdotool type --delay 30 "Z"
xdotool key ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for saved || fail "a.org was not saved"
[[ "$(sed -n "$((line + 1))p" "$work/home/notes/a.org")" == "Paragraph $((line + 1)) "*Z* ]] ||
  fail "a.org line $((line + 1)): $(sed -n "$((line + 1))p" "$work/home/notes/a.org" | head -c 80)"
echo "ok"
