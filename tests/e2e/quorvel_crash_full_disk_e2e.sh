#!/usr/bin/env bash
# A full disk: the notes folder is a 2 MB tmpfs in a private mount namespace
# (skipped, status 77, where none can be made). With the tmpfs filled, typing
# and ctrl-x ctrl-s fail with the reason on the bottom line; a.org stays as it
# was and a.org~ whole, no temporary file is left, the note stays
# dirty; once space is freed the next save writes both.
#   quorvel_crash_full_disk_e2e.sh QUORVEL CLOSE_REQUEST_HELPER
set -euo pipefail

if [[ -z "${QUORVEL_IN_MOUNT_NAMESPACE:-}" ]]; then
  # The mount lives only as long as the test, whatever happens to it.
  if [[ "$EUID" == 0 ]]; then namespace=(unshare -m); else namespace=(unshare -rm); fi
  if "${namespace[@]}" true 2>/dev/null; then
    QUORVEL_IN_MOUNT_NAMESPACE=1 exec "${namespace[@]}" "$0" "$@"
  fi
  echo "SKIP: no private mount namespace here (${namespace[*]} is refused), so no small tmpfs for the full disk"
  exit 77
fi

source "$(dirname "$0")/quorvel_crash_common.sh"
notes="$work/home/notes"
make_home
if ! mount -t tmpfs -o size=2m tmpfs "$notes" 2>"$work/mount.log"; then
  echo "SKIP: mounting a tmpfs is not permitted here: $(cat "$work/mount.log")"
  exit 77
fi
trap 'umount "$notes" 2>/dev/null || true; cleanup' EXIT
start_display

# A note of many pages beside a backup of less than one: a backup copy that
# truncated its target first would free too little to finish.
{ printf '* Heading one\n'; for i in $(seq 2000); do printf 'Line %d of a.org\n' "$i"; done; } >"$note"
printf 'an older backup\n' >"$note~"
original="$(cat "$note")"
line_starts() { load_state; [[ "${reported[minibuffer_line]-}" == "$1"* ]]; }

launch "$1"
wait_for shown "$note" || fail "a.org was not opened"
focus
head -c 4M /dev/zero >"$notes/filler" 2>/dev/null || true
[[ "$(df --output=avail -B1 "$notes" | tail -1 | tr -d ' ')" == 0 ]] || fail "the tmpfs is not full"

xdotool type --delay 30 "Full "
typed() { load_state; [[ "${reported[dirty]-}" == 1 ]]; }
wait_for typed || fail "the typed text did not reach the note"
xdotool key ctrl+x ctrl+s
wait_for line_starts "Failed to save: " || fail "no failure on the bottom line: $(state minibuffer_line)"
[[ "$(state minibuffer_line)" == *"No space left on device"* ]] || fail "the failure does not say why: $(state minibuffer_line)"
[[ "$(cat "$note")" == "$original" ]] || fail "the failed save changed a.org"
# The backup is the older one, or, when the copy found room, the note as it was.
[[ "$(cat "$note~")" == "an older backup" || "$(cat "$note~")" == "$original" ]] ||
  fail "the failed save broke a.org~: $(stat -c %s "$note~") bytes"
[[ "$(state dirty)" == 1 ]] || fail "the note is clean after a failed save"
leftovers=$(cd "$notes" && ls -A | grep -v -x -e a.org -e 'a.org~' -e filler || true)
[[ -z "$leftovers" ]] || fail "files left in the notes folder: $leftovers"

rm "$notes/filler"
xdotool key ctrl+x ctrl+s
wait_for line_starts "Wrote " || fail "the save after freeing space failed: $(state minibuffer_line)"
[[ "$(head -1 "$note")" == "Full * Heading one" ]] || fail "a.org does not hold the typed text"
[[ "$(cat "$note~")" == "$original" ]] || fail "a.org~ does not hold the text before the save"
[[ "$(state dirty)" == 0 ]] || fail "the note is dirty after the save"
close_window "$2"
echo "ok"
