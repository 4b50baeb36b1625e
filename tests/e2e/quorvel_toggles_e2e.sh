#!/usr/bin/env bash
# Shows and hides quorvel's panes from its keys, its drawn menu and the
# header's buttons: the play button's tooltip reads "Toggle preview"; ctrl+alt+1
# slides the sidebar in beside the editor (which moves right) to its full
# width; View ▸ Turn On Preview puts the preview pane over the editor's place;
# ctrl+alt+1 again takes the sidebar away once its closing has played; the play
# button hides the preview. View ▸ Switch Light/Dark Theme turns the window
# dark and light again, View ▸ Turn Off Syntax Colours takes the note's colours
# and saves it; Ctrl+Alt+Shift+F is focus mode, Alt+% Replace, as the menus say.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_toggles_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
start_quorvel "$1"

IFS=, read -r wx wy ww wh <<<"$(state window)"
# click KEY: a left click in the middle of the reported bounds of KEY.
click() {
  local b
  b="$(state "$1")"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))" click 1
}
left_of() { local b; b="$(state "$1")"; [[ -n "$b" ]] && echo "${b%%,*}"; }
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
[[ -z "$(state sidebar-pane)" && -z "$(state preview-pane)" ]] || fail "a pane is shown at start"
editor_x="$(left_of editor)"
shot before

# Hovering the header's play button shows its tooltip, inked.
IFS=, read -r px py pw ph <<<"$(state preview-toggle)"
[[ -n "$px" ]] || fail "no play button in the header"
xdotool mousemove "$((wx + px + pw / 2))" "$((wy + py + ph / 2))"
tooltip_drawn() {
  local b
  load_state
  b="${reported[tooltip-popup]-}"
  [[ -n "$b" ]] || return 1
  IFS=, read -r tx ty tw th <<<"$b"
  shot tooltip && inked "$work/tooltip.png" "$((wx + tx))" "$((wy + ty))" "$tw" "$th"
}
wait_for tooltip_drawn || fail "no tooltip over the play button"
xdotool mousemove "$((wx + ww / 2))" "$((wy + wh / 2))"

# ctrl+alt+1 shows the sidebar; the editor moves right of it.
xdotool key ctrl+alt+1
sidebar_shown() {
  local left
  load_state
  IFS=, read -r left _ <<<"${reported[editor]-}"
  [[ -n "${reported[sidebar-pane]-}" && -n "$left" ]] && ((left > editor_x))
}
wait_for sidebar_shown || fail "ctrl+alt+1 did not show the sidebar: $(state sidebar-pane)"
# The slide ends at the panes' width and the divider's.
slid_open() {
  local slide pane
  load_state
  IFS=, read -r _ _ slide _ <<<"${reported[sidebar-slide]-}"
  IFS=, read -r _ _ pane _ <<<"${reported[sidebar-pane]-}"
  [[ -n "$slide" && "$slide" == "$((pane + 1))" ]]
}
wait_for slid_open || fail "the sidebar did not slide open: $(state sidebar-slide) $(state sidebar-pane)"
shot sidebar
[[ "$(compare -metric AE "$work/before.png" "$work/sidebar.png" null: 2>&1 || true)" != 0 ]] ||
  fail "the screen did not change when the sidebar opened"

# View ▸ Turn On Preview (the third item) shows the preview pane.
choose_menu View "Turn On Preview" || fail "no View ▸ Turn On Preview"
preview_shown() { load_state; [[ -n "${reported[preview-pane]-}" && -z "${reported[menu_open]-}" ]]; }
wait_for preview_shown || fail "View ▸ Turn On Preview did not show the preview"
shot preview

# ctrl+alt+1 again hides the sidebar after its closing.
xdotool key ctrl+alt+1
sidebar_gone() { load_state; [[ -z "${reported[sidebar-pane]-}" ]]; }
wait_for sidebar_gone || fail "ctrl+alt+1 did not hide the sidebar"
[[ -n "$(state preview-pane)" ]] || fail "hiding the sidebar took the preview too"
shot done

# The play button hides the preview again.
click preview-toggle || fail "no play button"
preview_gone() { load_state; [[ -z "${reported[preview-pane]-}" ]]; }
wait_for preview_gone || fail "the play button did not hide the preview"

# View ▸ Switch Light/Dark Theme draws the window dark, and again light.
IFS=, read -r ex ey ew eh <<<"$(state editor)"
brightness() { convert "$1" -crop "${ew}x${eh}+$((wx + ex))+$((wy + ey))" +repage -colorspace gray -format '%[fx:mean]' info:; }
for mode in dark light; do
  choose_menu View "Switch Light/Dark Theme" || fail "no View ▸ Switch Light/Dark Theme"
  drawn_in() {
    has_state theme_mode "$1" && shot "theme-$1" || return 1
    if [[ $1 == dark ]]; then awk -v b="$(brightness "$work/theme-$1.png")" 'BEGIN { exit !(b < 0.4) }'
    else awk -v b="$(brightness "$work/theme-$1.png")" 'BEGIN { exit !(b > 0.6) }'; fi
  }
  wait_for drawn_in "$mode" || fail "the theme did not turn $mode: $(state theme_mode), brightness $(brightness "$work/theme-$mode.png")"
done
# View ▸ Turn Off Syntax Colours: the heading loses its colour, the setting is saved, the label flips.
saturation() { convert "$1" -crop "${ew}x${eh}+$((wx + ex))+$((wy + ey))" +repage -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:; }
shot colours-on
choose_menu View "Turn Off Syntax Colours" || fail "no View ▸ Turn Off Syntax Colours"
saved_off() { file_holds "$config_dir/settings.json" '"syntax_highlighting": false'; }
wait_for saved_off || fail "settings.json does not hold the syntax colours off: $(cat "$config_dir/settings.json")"
plain() { shot colours-off && awk -v s="$(saturation "$work/colours-off.png")" 'BEGIN { exit !(s < 0.25) }'; }
wait_for plain || fail "the note keeps its colours: saturation $(saturation "$work/colours-off.png"), with colours $(saturation "$work/colours-on.png")"
awk -v s="$(saturation "$work/colours-on.png")" 'BEGIN { exit !(s > 0.25) }' || fail "the note had no colours to lose"
choose_menu View "Turn On Syntax Colours" || fail "the View menu does not offer the colours back"
wait_for file_holds "$config_dir/settings.json" '"syntax_highlighting": true' || fail "the syntax colours did not come back"

# Focus mode and Replace each have their own key, and the menus name them.
xdotool key ctrl+alt+shift+f
wait_for file_holds "$config_dir/settings.json" '"focus_mode": true' || fail "ctrl+alt+shift+f did not turn on focus mode"
# The report is written a frame after the key: poll it rather than read it once.
wait_for has_state editor_focus editor || fail "ctrl+alt+shift+f opened something: $(state editor_focus)"
xdotool key F10
wait_for reports menu_open || fail "F10 opened no menu"
for m in View Edit; do
  while [[ "$(state menu_open)" != "$m" ]]; do menu_step Right menu_open || fail "no $m menu"; done
  case $m in
    View) wait_for reports "menu_row.Turn Off Focus Mode" || fail "the View menu does not say focus mode is on"
          [[ "$(state menu_hints)" == *"|Ctrl+Shift+Alt+F|"* ]] || fail "View hints: $(state menu_hints)" ;;
    Edit) [[ "$(state menu_hints)" == *"|Alt+%|" ]] || fail "Edit's Replace… does not show Alt+%: $(state menu_hints)" ;;
  esac
done
xdotool key Escape
xdotool key alt+percent
wait_for reports replace-one || fail "Alt+% did not open Replace: $(state editor_focus)"
echo "ok"
