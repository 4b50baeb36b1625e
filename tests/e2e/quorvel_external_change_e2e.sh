#!/usr/bin/env bash
# Another program writes the open note, judged by the files on disk:
# - appended to while clean: the editor shows the new line, "Reverted a.org:
#   changed on disk", and a save with no edits writes nothing (mtime kept);
# - appended to under unsaved edits: ctrl-x ctrl-s asks "a.org changed on disk;
#   overwrite it? (y/n)", "n" writes nothing and keeps both, "y" writes the
#   buffer with the other text in a.org~; the same at ctrl-x ctrl-c, which
#   quits only after "y";
# - the sidebar's Delete of the open dirty note asks "a.org has unsaved edits:
#   delete anyway? (y/n)", and the Trash holds the edited text, its backup beside it.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_external_change_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
notes="$work/home/notes"
note="$notes/a.org"
mkdir -p "$config_dir"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
start_quorvel "$1" $'* Heading one\nSome text of a.org\n'
focus_editor

line() { load_state; [[ "${reported[minibuffer_line]-}" == "$1" ]]; }
text_has() { load_state; [[ "${reported[text]-}" == *"$1"* ]]; }
holds() { grep -qF -- "$2" "$1"; }

# Clean: the other program's line is shown, said on the bottom line.
echo "appended by another program" >>"$note"
wait_for text_has "appended by another program" || fail "the clean note did not show the appended line: $(state text)"
[[ "$(state dirty)" == 0 ]] || fail "the re-read note is dirty"
wait_for line "Reverted a.org: changed on disk" || fail "no Reverted message: $(state minibuffer_line)"
shot reverted

# A save with no edits writes nothing.
touch -d '2020-01-01 00:00' "$note"
before=$(stat -c %Y "$note")
xdotool key ctrl+x ctrl+s
wait_for line "No changes need to be saved" || fail "a save with no edits said: $(state minibuffer_line)"
[[ "$(stat -c %Y "$note")" == "$before" ]] || fail "a save with no edits wrote a.org"

# Dirty: the save asks; "n" keeps both, "y" writes the buffer, the other text in a.org~.
xdotool type --delay 40 "Mine "
wait_for has_state dirty 1 || fail "typing did not make the note dirty"
echo "theirs one" >>"$note"
xdotool key ctrl+x ctrl+s
wait_for line "a.org changed on disk; overwrite it? (y/n)" || fail "the save did not ask: $(state minibuffer_line)"
shot asked
IFS=, read -r wx wy _ _ <<<"$(state window)"
IFS=, read -r lx ly lw lh <<<"$(state minibuffer-line)"
inked "$work/asked.png" "$((wx + lx + 4))" "$((wy + ly + 4))" "$((lw / 2))" "$((lh - 8))" ||
  fail "the question is not drawn on the bottom line"
xdotool key n
wait_for not line "a.org changed on disk; overwrite it? (y/n)" || fail "n did not answer the question"
holds "$note" "theirs one" || fail "n lost the other program's text: $(cat "$note")"
! holds "$note" "Mine " || fail "n wrote the buffer: $(cat "$note")"
[[ "$(state dirty)" == 1 ]] || fail "n left the buffer clean"
text_has "Mine " || fail "n dropped the edits: $(state text)"
xdotool key ctrl+x ctrl+s
wait_for line "a.org changed on disk; overwrite it? (y/n)" || fail "the second save did not ask: $(state minibuffer_line)"
xdotool key y
wait_for has_state dirty 0 || fail "y did not save"
holds "$note" "Mine " || fail "y did not write the buffer: $(cat "$note")"
holds "$note~" "theirs one" || fail "the other program's text is not in a.org~: $(cat "$note~" 2>&1)"

# The same at ctrl-x ctrl-c: "n" stays and writes nothing, "y" writes and quits.
xdotool type --delay 40 "Again "
wait_for has_state dirty 1 || fail "typing did not make the note dirty again"
echo "theirs two" >>"$note"
xdotool key ctrl+x ctrl+c
wait_for line "a.org changed on disk; overwrite it? (y/n)" || fail "the quit did not ask: $(state minibuffer_line)"
xdotool key n
pause 1
demo_running || fail "n at the quit question ended the program"
holds "$note" "theirs two" || fail "n at quit lost the other program's text: $(cat "$note")"
! holds "$note" "Again " || fail "n at quit wrote the buffer: $(cat "$note")"
xdotool key ctrl+x ctrl+c
wait_for line "a.org changed on disk; overwrite it? (y/n)" || fail "the second quit did not ask: $(state minibuffer_line)"
xdotool key y
wait_for not demo_running || fail "y at the quit question did not quit"
wait "$demo_pid" || true
demo_pid=""
holds "$note" "Again " || fail "y at quit did not write the buffer: $(cat "$note")"
holds "$note~" "theirs two" || fail "the other program's second text is not in a.org~: $(cat "$note~" 2>&1)"

# The sidebar's Delete of the open dirty note asks with the edits named; the Trash holds them.
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { load_state; [[ "${reported[document]-}" == "$note" ]]; }
wait_for named || fail "the second start did not show a.org"
has_window() { [[ -n "$(quorvel_window)" ]]; }
wait_for has_window || fail "the second start has no window"
focus_editor
xdotool type --delay 40 "Edited "
wait_for has_state dirty 1 || fail "typing did not make the note dirty before the delete"
IFS=, read -r wx wy _ _ <<<"$(state window)"
choose_menu View "Turn On Sidebar" || fail "no View ▸ Turn On Sidebar"
a_row() {
  local i
  load_state
  for ((i = 0; ; i++)); do
    [[ -v reported[sidebar_row.$i] ]] || return 1
    [[ "${reported[sidebar_row.$i]}" == "a.org|"*,*,*,* ]] && echo "${reported[sidebar_row.$i]#*|}" && return 0
  done
}
wait_for a_row || fail "View ▸ Turn On Sidebar showed no a.org row"
IFS=, read -r rx ry rw rh <<<"$(a_row)"
xdotool mousemove --sync "$((wx + rx + rw / 2))" "$((wy + ry + rh / 2))" click 3
wait_for reports sidebar_menu || fail "a right click on a.org opened no menu"
IFS=, read -r mx my mw mh <<<"$(state sidebar_menu)"
xdotool mousemove --sync "$((wx + mx + mw / 2))" "$((wy + my + mh - 14))" click 1
wait_for line "a.org has unsaved edits: delete anyway? (y/n)" || fail "Delete did not name the edits: $(state minibuffer_line)"
shot delete_asked
xdotool key y
trashed() { find "$work/home/.local/share/Trash/files" -name 'a.org*' ! -name '*~' -type f 2>/dev/null | head -1; }
in_trash() { local f; f=$(trashed); [[ -n "$f" ]] && holds "$f" "Edited " && holds "$f" "Again "; }
wait_for in_trash || fail "the Trash does not hold the edited text: $(ls -R "$work/home/.local/share/Trash" 2>&1)"
[[ ! -e "$note" ]] || fail "a.org is still in the notes folder"
# Its backup went with it: none left for the next note of that name.
[[ ! -e "$note~" ]] || fail "a.org~ was left in the notes folder"
backup=$(find "$work/home/.local/share/Trash/files" -name 'a.org*~' -type f 2>/dev/null | head -1)
[[ -n "$backup" ]] && holds "$backup" "theirs two" || fail "the Trash does not hold a.org~: $(ls -R "$work/home/.local/share/Trash" 2>&1)"
shot deleted
echo "ok"
