#!/usr/bin/env bash
# Hostile notes in the real program: each is the last session's note at a
# start. A note that is not UTF-8 text, or with a line longer than the editor
# opens, is refused and the bottom line says why; every other one opens. Either way the program shows the outcome within
# $open_bound seconds, the window answers a click on the File menu within
# $click_bound seconds (right after the open, and right after the preview is
# turned on for the note), and the note on disk is the same byte for byte
# afterwards, with no backup or autosave beside it. With the preview of the
# table of 5,000 columns shown, clicks are answered about as fast as without
# the preview.
#
# The bounds are generous for a busy two-core machine (and, like every wait,
# several times longer in a sanitized build); what they tell apart is a window
# that answers from one frozen for seconds by work on its UI thread.
#   quorvel_hostile_notes_e2e.sh QUORVEL CASE...
# where a CASE is one of: random-bytes invalid-utf8 long-line wide-table
# deep-list stars brackets dollars
set -euo pipefail

program="$1"
shift
source "$(dirname "$0")/quorvel_common.sh"
start_display

open_bound=10
click_bound=3
# With the preview of the wide table shown, a click is answered within twice
# the time the same window takes without the preview and this many ms more
# (measured in the same run, so a slow machine moves both; the sanitizers slow
# the table's frames more than the editor's, hence the factor, and the margin
# grows with the waits): drawing the table's preview costs a frame little
# once its rows are measured, where drawing every column froze the window for
# seconds.
preview_extra_ms=100
note="$work/home/notes/a.org"

# Writes the note of a case.
write_note() {
  case "$1" in
  random-bytes) # the same bytes on every run
    LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 256) }' >"$note" ;;
  invalid-utf8) printf '* Caf\xe9 au lait\nLatin-1 text, \xff\xfe not UTF-8.\n' >"$note" ;;
  long-line) head -c 20000000 /dev/zero | tr '\0' 'a' >"$note" ;;
  wide-table)
    awk 'BEGIN { for (r = 0; r < 3; r++) { for (c = 0; c < 5000; c++) printf "| c%d ", c; print "|" } }' >"$note" ;;
  deep-list) awk 'BEGIN { for (i = 0; i < 3000; i++) { for (j = 0; j < i; j++) printf " "; print "- level " i } }' >"$note" ;;
  stars) { head -c 100000 /dev/zero | tr '\0' '*'; printf ' heading\n'; } >"$note" ;;
  brackets) awk 'BEGIN { for (i = 0; i < 200000; i++) printf "[["; print "" }' >"$note" ;;
  dollars) { head -c 100000 /dev/zero | tr '\0' '$'; printf '\n'; } >"$note" ;;
  *) fail "unknown case $1" ;;
  esac
}

line_says() { load_state; [[ "${reported[minibuffer_line]-}" == *"$1"* ]]; }
shown() { load_state; [[ "${reported[document]-}" == "$note" ]]; }
refused() { line_says "Failed to open file:"; }
outcome() { shown || refused; }
menu_open() { load_state; [[ "${reported[menu_open]-}" == File ]]; }
preview_shown() { load_state; [[ "${reported[preview_synced]-}" == 1 && "${reported[preview_current]-}" == 1 ]]; }
no_menu() { load_state; [[ -z "${reported[menu_open]-}" ]]; }

# click_answers WHAT: a click on the File menu's title opens it in time; a second click closes it.
click_answers() {
  local b bx by bw bh
  b="$(state menu.File)" || fail "no File menu reported"
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))" click 1
  wait_up_to "$click_bound" menu_open ||
    fail "$case: the window did not answer a click within $((click_bound * time_scale)) s $1"
  xdotool click 1
  wait_up_to "$click_bound" no_menu ||
    fail "$case: the window did not answer a second click within $((click_bound * time_scale)) s $1"
}

# click_ms AWAITED: a click where the pointer is; the milliseconds until the
# report shows AWAITED (the report is written after each frame, so this is the
# time the window takes to answer), or a failure after $click_bound seconds.
click_ms() {
  local start=${EPOCHREALTIME//[!0-9]/}
  local end=$((start + click_bound * 1000000))
  xdotool click 1
  until "$1"; do
    ((${EPOCHREALTIME//[!0-9]/} < end)) || return 1
    pause 0.005
  done
  echo $(((${EPOCHREALTIME//[!0-9]/} - start) / 1000))
}

# steady_clicks WHAT: six clicks on the File menu's title (open, close, ...);
# sets middle_ms to the middle of their response times. The middle, not the
# slowest, so that one click meeting a busy machine tells nothing, while a
# window whose every frame is slow does.
steady_clicks() {
  local b bx by bw bh i ms times=()
  b="$(state menu.File)" || fail "no File menu reported"
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))"
  for i in 1 2 3; do
    ms=$(click_ms menu_open) || fail "$case: the window did not answer a click within ${click_bound} s $1"
    times+=("$ms")
    ms=$(click_ms no_menu) || fail "$case: the window did not answer a second click within ${click_bound} s $1"
    times+=("$ms")
  done
  mapfile -t times < <(printf '%s\n' "${times[@]}" | sort -n)
  middle_ms=${times[2]}
  echo "$case: clicks $1 answered in ${times[*]} ms"
}

for case in "$@"; do
  rm -rf "$work/home"
  mkdir -p "$work/home/notes" "$config_dir"
  write_note "$case"
  cp "$note" "$work/original"
  printf '{\n  "last_opened_file": "%s"\n}' "$note" >"$config_dir/state.json"
  rm -f "$work/state"
  started=${EPOCHREALTIME//[!0-9]/}
  HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$program" >"$work/demo.log" 2>&1 &
  demo_pid=$!
  wait_up_to "$open_bound" outcome ||
    fail "$case: neither shown nor refused within $((open_bound * time_scale)) s"
  took=$(((${EPOCHREALTIME//[!0-9]/} - started) / 1000))
  # A refusal is told by a transient message, gone 2 s after it was shown: on a
  # busy machine or in a slow build little of that may be left once it is
  # drawn, so it is read from the report the wait read, and its screenshot
  # taken as soon as possible.
  said=${reported[minibuffer_line]-}
  line_box=${reported[minibuffer-line]-}
  IFS=, read -r wx wy ww wh <<<"${reported[window]-}"
  verdict=refused
  [[ "${reported[document]-}" == "$note" ]] && verdict=opened
  echo "$case: $verdict after ${took} ms"
  why=""
  case "$case" in
  invalid-utf8 | random-bytes) why="valid UTF-8" ;;
  long-line) why="MB long; the editor opens lines of up to 1 MB" ;;
  esac
  if [[ -n "$why" ]]; then
    [[ "$verdict" == refused ]] || fail "$case: the note was not refused"
    [[ "$said" == *"$why"* ]] || fail "$case: the bottom line does not say why: $said"
    IFS=, read -r mx my mw mh <<<"$line_box"
    [[ -n "$mh" ]] || fail "$case: no bottom line reported with the message"
    drawn() { shot "$case" && inked "$work/$case.png" "$((wx + mx))" "$((wy + my))" "$mw" "$mh"; }
    wait_up_to 2 drawn || fail "$case: no message drawn on the bottom line"
  else
    shown || fail "$case: the note was not shown"
  fi
  IFS=, read -r wx wy ww wh <<<"$(state window)"
  wid=$(quorvel_window)
  [[ -n "$wid" ]] || fail "$case: no window"
  focus_window "$wid"
  click_answers "after the open"
  [[ "$case" != wide-table ]] || steady_clicks "without the preview"
  without_preview_ms=${middle_ms-0}
  # The preview of the note is converted in the background: the window answers meanwhile.
  xdotool key ctrl+alt+shift+p
  click_answers "with the preview turned on"
  if [[ "$case" == wide-table ]]; then
    # Every frame of the preview draws the table: the window answers at once.
    wait_for preview_shown || fail "$case: the preview did not show the note"
    steady_clicks "with the preview of the table shown"
    ((middle_ms <= 2 * without_preview_ms + preview_extra_ms * time_scale)) ||
      fail "$case: with the preview shown a click takes ${middle_ms} ms, ${without_preview_ms} ms without it"
  fi
  shot "$case-preview"
  kill "$demo_pid"
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=""
  cmp -s "$note" "$work/original" || fail "$case: the note changed on disk"
  for left in "$note~" "$work/home/notes/#a.org#"; do
    [[ ! -e "$left" ]] || fail "$case: $left was written"
  done
done
