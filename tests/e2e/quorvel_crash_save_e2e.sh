#!/usr/bin/env bash
# SIGKILL during saves: quorvel opens a note of about 1 MB; each round types a
# line (autosaved every fourth edit), presses ctrl-x ctrl-s and kills the
# program a random 0-30 ms after the key. After every kill the note is byte for
# byte the last saved version or the new one, a.org~ is a whole earlier
# version, and nothing but #a.org# and hidden temporary files (which the
# sidebar never lists, and which stay for the later starts) is left beside it;
# the next start on the same HOME opens the note, from #a.org# (dirty) when
# that is newer. Every round waits for a start-up, so the rounds are bounded
# (QUORVEL_CRASH_ROUNDS, 6 by default); the delays come from a printed seed
# (QUORVEL_CRASH_SEED replays them).
#   quorvel_crash_save_e2e.sh QUORVEL CLOSE_REQUEST_HELPER
set -euo pipefail

source "$(dirname "$0")/quorvel_crash_common.sh"
start_display
seed_random
rounds="${QUORVEL_CRASH_ROUNDS:-6}"
make_home
awk 'BEGIN {
  print "A first line of plain text";
  for (i = 1; i <= 14000; i++)
    if (i % 20 == 1) printf "* Heading %d\n", i;
    else printf "Line %d of the big note, with words enough to fill about a megabyte.\n", i;
}' >"$note"
cp "$note" "$work/saved.org"
versions=("$(md5sum <"$note")")
known_version() {
  local sum v
  sum=$(md5sum <"$1")
  for v in "${versions[@]}"; do [[ "$v" == "$sum" ]] && return 0; done
  return 1
}
landed=0
recoveries=0
autosave="$work/home/notes/#a.org#"
for round in $(seq "$rounds"); do
  # The text this start must show: #a.org# when it is newer than the note.
  cp "$work/saved.org" "$work/shown.org"
  if [[ -f "$autosave" && "$autosave" -nt "$note" ]]; then
    cp "$autosave" "$work/shown.org"
    recoveries=$((recoveries + 1))
  fi
  launch "$1" QUORVEL_TEST_AUTOSAVE_EDITS=4
  wait_for shown "$note" || fail "round $round: the note was not opened: $(state document)"
  clean=1
  cmp -s "$work/shown.org" "$work/saved.org" || clean=0
  [[ "$(state dirty)" == $((1 - clean)) ]] || fail "round $round: the note opened with dirty=$(state dirty), not $((1 - clean))"
  focus
  xdotool type --delay 5 "Round $round"
  xdotool key Return
  typed() { load_state; [[ "${reported[dirty]-}" == 1 ]]; }
  wait_for typed || fail "round $round: the typed line did not reach the note"
  { printf 'Round %d\n' "$round"; cat "$work/shown.org"; } >"$work/new.org"
  delay=$((RANDOM % 31))
  xdotool key ctrl+x ctrl+s
  printf -v delay_seconds '0.%03d' "$delay"
  pause "$delay_seconds"
  kill_hard

  if cmp -s "$note" "$work/new.org"; then
    cp "$work/new.org" "$work/saved.org"
    versions+=("$(md5sum <"$note")")
    landed=$((landed + 1))
  elif ! cmp -s "$note" "$work/saved.org"; then
    fail "round $round (kill ${delay} ms after the key): a.org is neither the saved nor the new version ($(stat -c %s "$note") bytes)"
  fi
  if [[ -e "$note~" ]]; then
    known_version "$note~" || fail "round $round: a.org~ is not a whole earlier version ($(stat -c %s "$note~") bytes)"
  fi
  while read -r name; do
    case "$name" in
      a.org | a.org~) ;;
      '#a.org#' | .a.org.*.tmp | .a.org~.*.tmp | '.#a.org#.'*.tmp) ;;
      *) fail "round $round: unexpected file beside the note: $name" ;;
    esac
  done < <(ls -A "$work/home/notes")
done
temps=$(find "$work/home/notes" -name '.*.tmp' | wc -l)
echo "$landed of $rounds saves landed before the kill; $recoveries starts recovered #a.org#; $temps hidden temporary files were left"

# A last start opens the last saved version, and closing it ends the program.
recovered=0
[[ -f "$autosave" && "$autosave" -nt "$note" ]] && ! cmp -s "$autosave" "$note" && recovered=1
launch "$1"
wait_for shown "$note" || fail "the note was not opened after the last kill"
[[ "$(state dirty)" == "$recovered" ]] || fail "the note opened with dirty=$(state dirty) after the last kill"
close_window "$2"
cmp -s "$note" "$work/saved.org" || fail "closing changed the note"
echo "ok"
