#!/usr/bin/env bash
# The window a newcomer sees: a note with a heading, a list, a table and a
# link in the preview, the notes folder in the sidebar beside it. Both panes
# are drawn (their rows and text inked on the screenshot). With
# QUORVEL_WINDOW_SHOT naming a file, the window's picture is written there as
# a small palette PNG (the README's picture: docs/window.png).
#   quorvel_window_shot_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$notes/projects" "$config_dir"
cat >"$notes/garden.org" <<'NOTE'
#+title: Garden plan
#+FILETAGS: :home:

* Spring sowing                                                   :outdoor:
The first warm week of April, once the soil has dried out.
- [X] Order seeds
- [ ] Mend the cold frame
- [ ] Sow peas and *broad beans*

* Beds
| Bed   | Crop     | Rows |
|-------+----------+------|
| North | Potatoes |    4 |
| South | Onions   |    6 |

See [[file:compost.org][the compost notes]] before digging.
NOTE
printf '#+title: Compost\n* Turning the heap\nEvery three weeks.\n' >"$notes/compost.org"
printf '#+title: Reading list\n* TODO Finish the novel\n' >"$notes/reading.org"
printf '#+title: Kitchen renovation\n* Quotes\n- tiles\n' >"$notes/projects/kitchen.org"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}' "$notes" >"$(config settings.json)"
# Keys of the test's own, so that the pane toggles do not depend on the default table.
printf '[{"bindings": {"f5": "ToggleSidebar", "f6": "TogglePreview"}}]\n' >"$(config keymap.json)"
printf '{\n  "last_opened_file": "%s",\n  "favorite_folders": ["%s"]\n}' "$notes/garden.org" "$notes" \
  >"$(config state.json)"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
opened() { load_state; [[ "${reported[document]-}" == "$notes/garden.org" ]]; }
wait_for opened || fail "quorvel did not show garden.org"
focus_editor

xdotool key F5
rows() { load_state; [[ -n "${reported[sidebar-pane]-}" && "${reported[sidebar_rows]-0}" -ge 4 ]]; }
wait_for rows || fail "the sidebar did not show the notes folder: $(state sidebar_rows)"
xdotool key F6
synced() { load_state; [[ "${reported[preview_synced]-}" == 1 && "${reported[preview_current]-}" == 1 ]]; }
wait_for synced || fail "the preview did not show garden.org"

IFS=, read -r wx wy ww wh <<<"$(state window)"
IFS=, read -r sx sy sw sh <<<"$(state sidebar-pane)"
IFS=, read -r px py pw ph <<<"$(state preview-pane)"
((sx + sw <= px)) || fail "the sidebar $sx,$sw and the preview $px,$pw overlap"
# What the report says can be a frame ahead of the screen: the text is waited for.
painted() {
  shot window
  inked "$work/window.png" "$((wx + sx + 8))" "$((wy + sy + 40))" "$((sw - 16))" "$((sh / 3))" &&
    inked "$work/window.png" "$((wx + px + 8))" "$((wy + py + 8))" "$((pw - 16))" "$((ph / 3))"
}
wait_for painted || fail "the sidebar or the preview shows no text"

if [[ -n "${QUORVEL_WINDOW_SHOT:-}" ]]; then
  convert "$work/window.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage +dither -colors 64 \
    -define png:compression-level=9 -strip "PNG8:$QUORVEL_WINDOW_SHOT"
fi
echo "PASS"
