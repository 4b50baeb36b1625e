#!/usr/bin/env bash
# What quorvel writes into notes, checked on disk:
# - text typed, autosaved into #a.org# and undone again takes #a.org# away, and
#   a switch to b.org and back shows a.org clean, as it is on disk;
# - a column inserted into a table with formulas (alt-shift-right) and a row
#   inserted above its total (alt-shift-down) renumber the #+TBLFM: line, so
#   TAB's recalculation keeps the prices and puts the sum into the sum row;
# - the column view follows a switch to b.org: a cell edit lands in b.org,
#   under the heading of its row, and a.org keeps only its own edit;
# - closing the window saves the dirty note, and, on a second start, an
#   untitled note into the save folder.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_notes_kept_e2e.sh QUORVEL CLOSE_REQUEST_HELPER
set -euo pipefail

source "$(dirname "$0")/quorvel_crash_common.sh"
start_display
make_home
notes="$work/home/notes"
printf '{\n  "default_save_directory": "~/notes/",\n  "tags_column": 0\n}\n' >"$config_dir/settings.json"
table=$'| item | qty | price | total |\n|------+-----+-------+-------|\n| tea  |   2 |     3 |       |\n| milk |   4 |     5 |       |\n|------+-----+-------+-------|\n| sum  |     |       |       |\n#+TBLFM: $4=$2*$3::@4$4=vsum(@2$4..@3$4)\n'
printf '%s* Shopping\n' "$table" >"$note"
original="$(cat "$note"; echo .)"
printf '#+COLUMNS: %%ITEM %%Effort\n* First of b\n* Second of b\n' >"$notes/b.org"
autosave="$notes/#a.org#"
on_disk() { [[ "$(cat "$1"; echo .)" == "$2." ]]; }
text_is() { load_state; [[ "${reported[text]-}" == "$1" ]]; }
escaped() { local s="${1//\\/\\\\}"; printf '%s' "${s//$'\n'/\\n}"; }
line() { load_state; [[ "${reported[minibuffer_line]-}" == "$1"* ]]; }
# open PATH: C-x C-f, the path typed after the folder the prompt starts in.
open_note() {
  xdotool key ctrl+x ctrl+f
  wait_for line "Find file:" || fail "no Find file prompt: $(state minibuffer_line)"
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_for shown "$notes/$1" || fail "$1 was not opened: $(state document)"
}

launch "$1" QUORVEL_TEST_AUTOSAVE_MS=300
wait_for shown "$note" || fail "a.org was not opened"
focus

# 1. Typed, autosaved, undone: no #a.org# is left to bring the text back.
xdotool type --delay 40 "gone"
wait_for test -f "$autosave" || fail "the idle wait wrote no #a.org#"
for _ in 1 2 3 4; do xdotool key ctrl+alt+z; done
clean() { load_state; [[ "${reported[dirty]-}" == 0 ]]; }
wait_for clean || fail "undo did not bring the note back to its saved text: $(state text)"
wait_for not test -e "$autosave" || fail "#a.org# outlived the undo"
open_note b.org
open_note a.org
[[ "$(state dirty)" == 0 ]] || fail "a.org opened dirty after the undo: $(state text)"
text_is "$(escaped "${original%.}")" || fail "a.org came back with other text: $(state text)"
on_disk "$note" "${original%.}" || fail "the switch wrote into a.org: $(cat "$note")"

# 2. A column inserted before qty and a row above milk; TAB recalculates.
xdotool key ctrl+Home Down Down Home Tab
recalculated() { load_state; [[ "${reported[text]-}" == *'| sum  |     |       | 26    |'* ]]; }
wait_for recalculated || fail "TAB did not recalculate the table: $(state text)"
xdotool key alt+shift+Right
renumbered() { load_state; [[ "${reported[text]-}" == *'#+TBLFM: $5=$3*$4::@4$5=vsum(@2$5..@3$5)'* ]]; }
wait_for renumbered || fail "the column insert did not renumber the formulas: $(state text)"
xdotool key Tab Down alt+shift+Down Tab
wait_for text_is "$(escaped "$(cat <<'EOF'
| item |   | qty | price | total |
|------+---+-----+-------+-------|
| tea  |   | 2   | 3     | 6     |
|      |   |     |       | 0     |
| milk |   | 4   | 5     | 20    |
|------+---+-----+-------+-------|
| sum  |   |     |       | 26    |
#+TBLFM: $5=$3*$4::@5$5=vsum(@2$5..@4$5)
* Shopping
EOF
)"$'\n')" || fail "the row insert and TAB broke the table: $(state text)"
shot table
xdotool key ctrl+x ctrl+s
wait_for clean || fail "ctrl-x ctrl-s did not save a.org"
grep -qF '| milk |   | 4   | 5     | 20    |' "$note" || fail "the prices on disk are lost: $(cat "$note")"
grep -qF '#+TBLFM: $5=$3*$4::@5$5=vsum(@2$5..@4$5)' "$note" || fail "the formulas on disk: $(cat "$note")"
saved_a="$(cat "$note"; echo .)"

# 5. The column view follows the note shown and its edits.
xdotool key ctrl+c ctrl+x ctrl+c
columns() { load_state; [[ -n "${reported[column-view]-}" && -n "${reported[cv-0-0]-}" ]]; }
wait_for columns || fail "ctrl-c ctrl-x ctrl-c did not show the column view"
open_note b.org
two_rows() { load_state; [[ -n "${reported[cv-1-0]-}" ]]; }
wait_for two_rows || fail "the column view does not show b.org's two headings"
# A heading typed above them: the panel reads the note again.
xdotool key ctrl+Home Down Home Return Up
xdotool type --delay 30 '* New first'
three_rows() { load_state; [[ -n "${reported[cv-2-1]-}" ]]; }
wait_for three_rows || fail "the column view did not follow the typed heading"
click_reported cv-2-1 || fail "no Effort cell of the third row"
pause 0.3
xdotool type --delay 50 "0:45"
xdotool key Return
landed() { load_state; [[ "${reported[text]-}" == *'* Second of b\n:PROPERTIES:\n:Effort: 0:45\n:END:\n'* ]]; }
wait_for landed || fail "the cell edit did not land under Second of b: $(state text)"
shot columns
open_note a.org
on_disk "$notes/b.org" $'#+COLUMNS: %ITEM %Effort\n* New first\n* First of b\n* Second of b\n:PROPERTIES:\n:Effort: 0:45\n:END:\n' ||
  fail "b.org on disk: $(cat "$notes/b.org")"
on_disk "$note" "${saved_a%.}" || fail "a.org changed by b.org's edits: $(cat "$note")"

# 4. Closing the window saves the dirty note.
focus
click_reported editor || fail "no editor to click"
xdotool key ctrl+Home
xdotool type --delay 30 "closed "
dirty() { load_state; [[ "${reported[dirty]-}" == 1 ]]; }
wait_for dirty || fail "typing did not reach a.org"
close_window "$2"
[[ "$(head -1 "$note")" == "closed | item |   | qty | price | total |" ]] || fail "closing lost the edit: $(head -1 "$note")"
[[ ! -e "$autosave" ]] || fail "closing left #a.org#"

# ... and an untitled one, into the save folder under its name.
launch "$1"
wait_for shown "$note" || fail "a.org was not opened on the second start"
focus
xdotool key ctrl+alt+n
untitled() { load_state; [[ -z "${reported[document]-}" && -n "${reported[title]-}" ]]; }
wait_for untitled || fail "ctrl+alt+n did not start an untitled note"
xdotool type --delay 30 "An untitled thought"
wait_for dirty || fail "typing did not reach the untitled note"
close_window "$2"
untitled_file=$(ls "$notes" | grep -v -x -e a.org -e 'a.org~' -e b.org -e 'b.org~' || true)
[[ "$untitled_file" == *.org ]] || fail "closing wrote no untitled note: $(ls "$notes")"
on_disk "$notes/$untitled_file" "An untitled thought" || fail "the untitled note on disk: $(cat "$notes/$untitled_file")"
echo "ok"
