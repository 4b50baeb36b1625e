#!/usr/bin/env bash
# A link in the preview to a heading of another note ("file:b.org::*Deep
# heading"): a click opens that note, and its preview shows that heading, far
# down the note, not the note's top.
#   quorvel_preview_note_link_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$notes" "$config_dir"
printf '* Links\nSee [[file:b.org::*Deep heading][the deep heading of the other note]].\n' >"$notes/a.org"
{
  printf '* Top of b\n'
  for ((i = 0; i < 120; i++)); do printf 'Filler paragraph %d of the other note.\n\n' "$i"; done
  printf '* Deep heading\nThe text under it.\n'
} >"$notes/b.org"
printf '{\n  "default_save_directory": "%s"\n}' "$notes" >"$(config settings.json)"
printf '{\n  "last_opened_file": "%s"\n}' "$notes/a.org" >"$(config state.json)"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
opened() { load_state; [[ "${reported[document]-}" == "$1" ]]; }
wait_for opened "$notes/a.org" || fail "quorvel did not show a.org"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"
IFS=, read -r wx wy ww wh <<<"$(state window)"

synced() { load_state; [[ "${reported[preview_synced]-}" == 1 && "${reported[preview_current]-}" == 1 ]]; }
xdotool key ctrl+alt+shift+p
wait_for synced || fail "the preview did not show a.org"
IFS=, read -r px py pw ph <<<"$(state preview-pane)"

# The one link in view, by its colour.
extent() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz "$7" -fill black -opaque "$6" -fill white +opaque black \
    -format '%@' info:
}
link=""
link_in_view() {
  shot note_link
  link=$(extent "$work/note_link.png" "$((wx + px))" "$((wy + py))" "$pw" "$ph" '#5c78e2' 12%)
  [[ "$link" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && ((BASH_REMATCH[1] > 100))
}
wait_for link_in_view || fail "no link in view: $link"
xdotool mousemove --sync "$((wx + px + BASH_REMATCH[3] + BASH_REMATCH[1] / 2))" \
  "$((wy + py + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))" click 1
wait_for opened "$notes/b.org" || fail "the click did not open b.org: $(state document)"
# b.org's preview, from its deep heading: scrolled far down, the heading at the top.
at_heading() {
  load_state
  [[ "${reported[preview_document]-}" == "$notes/b.org" && "${reported[preview_current]-}" == 1 &&
    "${reported[preview_scroll]-0}" -gt 1000 ]]
}
wait_for at_heading || fail "b.org's preview is not at the deep heading: $(state preview_document) at $(state preview_scroll)"
shot at_heading
echo "ok"
