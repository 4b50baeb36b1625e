#!/usr/bin/env bash
# The other ends of a session, with unsaved edits and the autosave limits at
# their defaults (nothing autosaved yet): SIGHUP (the terminal closing) and the
# X server ending under the program (a logout) keep the typed text in #a.org#
# as SIGTERM does; a.org stays as saved, and the next start shows the edits,
# recovered and dirty.
#   quorvel_crash_signals_e2e.sh QUORVEL CLOSE_REQUEST_HELPER
set -euo pipefail

source "$(dirname "$0")/quorvel_crash_common.sh"
start_display
make_home $'* Heading one\nSome text of a.org\n'

# Types TEXT into a.org, then ends the session by COMMAND...; #a.org# must
# hold the text, a.org be unchanged, and the next start show the text again.
edits_survive() {
  local text="$1" what="$2"
  shift 2
  launch "$program"
  wait_for shown "$note" || fail "a.org was not opened before $what"
  focus
  xdotool type --delay 40 "$text"
  wait_for text_starts "$text" || fail "the typing before $what did not arrive: $(state text)"
  "$@"
  [[ "$(cat "$note")" == "$original" ]] || fail "$what wrote into a.org: $(cat "$note")"
  file_holds "$autosave" "$text* Heading one" || fail "$what lost the typed text: #a.org# is $(cat "$autosave" 2>&1)"
  [[ -n "$xvfb_pid" ]] || start_display
  launch "$program"
  wait_for shown "$note" || fail "a.org was not opened after $what"
  wait_for text_starts "$text" || fail "the text typed before $what did not come back: $(state text)"
  [[ "$(state dirty)" == 1 ]] || fail "the note recovered after $what is not dirty"
  kill_hard
  rm -f "$autosave"
}

program="$1"
edits_survive "Hung up " "SIGHUP" end_by HUP
edits_survive "Logged out " "the X server's end" end_display
echo "ok"
