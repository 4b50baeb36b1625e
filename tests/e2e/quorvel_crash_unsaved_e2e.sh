#!/usr/bin/env bash
# SIGKILL with unsaved edits: with the autosave limits shortened for the test
# (QUORVEL_TEST_AUTOSAVE_EDITS, QUORVEL_TEST_AUTOSAVE_MS), typed text reaches
# #a.org# by the edit count and by the idle wait; after a kill the note is
# untouched and the next start shows the typed text from #a.org#, dirty;
# ctrl-x ctrl-s then writes it and removes #a.org#. SIGTERM (a session
# ending) before any autosave: the typed text goes to #a.org#, the note stays
# as saved, and the next start shows the text recovered, also when another
# program deleted the note meanwhile; an untitled note is saved into the save
# folder.
#   quorvel_crash_unsaved_e2e.sh QUORVEL CLOSE_REQUEST_HELPER
set -euo pipefail

source "$(dirname "$0")/quorvel_crash_common.sh"
start_display
make_home $'* Heading one\nSome text of a.org\n'
autosaved() { local text=""; [[ -f "$autosave" ]] && { IFS= read -r -d '' text <"$autosave" || true; } && [[ "${text:0:${#1}}" == "$1" ]]; }

# The fifth edit autosaves at once; the idle wait stays at its 30 s.
launch "$1" QUORVEL_TEST_AUTOSAVE_EDITS=5
wait_for shown "$note" || fail "a.org was not opened"
focus
xdotool type --delay 40 "abcde"
wait_for autosaved "abcde* Heading one" || fail "five edits wrote no #a.org#"
kill_hard
[[ "$(cat "$note")" == "$original" ]] || fail "the kill changed a.org"

# The next start shows the autosave text, dirty; the idle wait writes the next edits.
launch "$1" QUORVEL_TEST_AUTOSAVE_MS=300
wait_for shown "$note" || fail "a.org was not opened after the kill"
wait_for text_starts "abcde* Heading one" || fail "the typed text did not come back: $(state text)"
[[ "$(state dirty)" == 1 ]] || fail "the recovered note is not dirty"
focus
xdotool type --delay 40 "Idle "
wait_for autosaved "Idle abcde* Heading one" || fail "the idle wait wrote no #a.org#: $(cat "$autosave")"
kill_hard
[[ "$(cat "$note")" == "$original" ]] || fail "the second kill changed a.org"

# Recovered again; saving writes the text and removes the autosave file.
launch "$1"
wait_for shown "$note" || fail "a.org was not opened after the second kill"
wait_for text_starts "Idle abcde* Heading one" || fail "the idle edits did not come back: $(state text)"
[[ "$(state dirty)" == 1 ]] || fail "the recovered note is not dirty"
focus
xdotool key ctrl+x ctrl+s
saved() { local first=""; load_state; IFS= read -r first <"$note"; [[ "${reported[dirty]-}" == 0 && "$first" == "Idle abcde* Heading one" ]]; }
wait_for saved || fail "ctrl-x ctrl-s did not write the recovered text: $(cat "$note")"
[[ ! -e "$autosave" ]] || fail "saving left #a.org#"
[[ "$(cat "$note~")" == "$original" ]] || fail "a.org~ does not hold the text before the recovery"
close_window "$2"
[[ ! -e "$autosave" ]] || fail "closing a saved note wrote #a.org#"

# SIGTERM with the autosave limits at their defaults: nothing autosaved yet.
terminate() { end_by TERM; }
saved_text="$(cat "$note")"
launch "$1"
wait_for shown "$note" || fail "a.org was not opened before the SIGTERM"
focus
xdotool type --delay 40 "Termed "
wait_for text_starts "Termed Idle" || fail "the typing before the SIGTERM did not arrive: $(state text)"
terminate
[[ "$(cat "$note")" == "$saved_text" ]] || fail "SIGTERM wrote into a.org: $(cat "$note")"
autosaved "Termed Idle abcde* Heading one" || fail "SIGTERM lost the typed text: #a.org# is $(cat "$autosave" 2>&1)"
launch "$1"
wait_for shown "$note" || fail "a.org was not opened after the SIGTERM"
wait_for text_starts "Termed Idle" || fail "the text typed before the SIGTERM did not come back: $(state text)"
[[ "$(state dirty)" == 1 ]] || fail "the note recovered after the SIGTERM is not dirty"

# Another program deletes the note while it is being edited: the next start
# still offers the edits, whose only copy is #a.org#.
focus
xdotool type --delay 40 "Orphan "
wait_for text_starts "Orphan Termed" || fail "the typing before the deletion did not arrive: $(state text)"
rm "$note"
terminate
autosaved "Orphan Termed Idle" || fail "SIGTERM lost the edits of the deleted note: $(cat "$autosave" 2>&1)"
launch "$1"
wait_for shown "$note" || fail "the deleted note's edits were not offered: $(state document)"
wait_for text_starts "Orphan Termed" || fail "the deleted note came back with other text: $(state text)"
[[ "$(state dirty)" == 1 ]] || fail "the deleted note's recovered edits are not dirty"
focus
xdotool key ctrl+alt+n
untitled() { load_state; [[ -z "${reported[document]-}" && "${reported[dirty]-}" == 0 ]]; }
wait_for untitled || fail "ctrl+alt+n did not start an untitled note"
xdotool type --delay 40 "Untitled at the end"
wait_for text_starts "Untitled at the end" || fail "the typing did not reach the untitled note: $(state text)"
terminate
# The save folder is the default one, ~/Documents/.
untitled_file=$(ls "$work/home/Documents" 2>/dev/null | grep '\.org$' || true)
[[ -n "$untitled_file" ]] && file_holds "$work/home/Documents/$untitled_file" "Untitled at the end" ||
  fail "SIGTERM lost the untitled note: $(ls -a "$work/home" "$work/home/Documents" 2>&1)"
echo "ok"
