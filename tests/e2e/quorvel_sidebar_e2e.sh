#!/usr/bin/env bash
# The notes sidebar of quorvel: ctrl+alt+1 shows it over a small notes folder
# (named a favourite in state.json, animations off); a click on a file row
# opens the file and draws the selection bar in the accent colour; a click on
# the tag "work" leaves only the rows tagged with it; "Sort by Name" stores
# "alphabetical"; the chevron's "New Folder" makes a folder; dragging the
# second favourite onto the first stores them reordered; the context menu of
# the lower favourite, drawn whole past the Favourites area, removes it. With
# QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_sidebar_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$notes/sub" "$work/home/.config/quorvel"
printf '#+FILETAGS: :work:\n* Alpha note\nFirst body line\n' >"$notes/a.org"
printf '#+FILETAGS: :home:\n* Beta note\nSecond body line\n' >"$notes/b.org"
printf '#+FILETAGS: :work:\n* Gamma note\n' >"$notes/sub/c.org"
printf '# Read me\n' >"$notes/sub/readme.md"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
printf '{\n  "last_opened_file": "%s",\n  "favorite_folders": ["%s", "%s"]\n}' "$notes/a.org" "$notes" "$notes/sub" \
  >"$config_dir/state.json"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { load_state; [[ "${reported[document]-}" == "$notes/a.org" ]]; }
wait_for named || fail "quorvel did not show a.org"

wid=$(xdotool search --pid "$demo_pid" 2>/dev/null | head -1)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
IFS=, read -r wx wy ww wh <<<"$(state window)"

# The row of NAME: its index and bounds.
row_of() { load_state; find_row "$1" && echo "$row_index $row_bounds"; }
click_at() { xdotool mousemove --sync "$((wx + $1))" "$((wy + $2))" click 1; }
click_bounds() { local x y w h; IFS=, read -r x y w h <<<"$1"; click_at "$((x + w / 2))" "$((y + h / 2))"; }

# ctrl+alt+1 shows the sidebar: the rows are drawn.
xdotool key ctrl+alt+1
drawn_rows() { load_state; find_row b.org && [[ "$row_bounds" == *,*,*,* ]]; }
wait_for drawn_rows || fail "ctrl+alt+1 did not show the sidebar rows"
[[ "$(state sidebar_rows)" == 3 ]] || fail "expected the rows sub (closed), a.org and b.org: $(state sidebar_rows)"

# A click on b.org opens it and draws the bar in the accent colour (0, 122, 255).
read -r b_index b_bounds <<<"$(row_of b.org)"
click_bounds "$b_bounds"
opened() { load_state; [[ "${reported[document]-}" == "$notes/b.org" && "${reported[sidebar_selected]-}" == "$b_index" ]]; }
wait_for opened || fail "the click did not open b.org"
IFS=, read -r bx by bw bh <<<"$(state "sidebar_row.$b_index" | cut -d'|' -f2)"
accent_bar() {
  shot selected
  local n
  n=$(convert "$work/selected.png" -crop "4x$((bh - 4))+$((wx + bx))+$((wy + by + 2))" +repage -fuzz 12% -fill white \
        -opaque 'rgb(0,122,255)' -fill black +opaque white -format '%[fx:mean > 0.9]' info:)
  [[ "$n" == 1 ]]
}
wait_for accent_bar || fail "no accent-coloured selection bar in the row of b.org"

# The tag "work" leaves a.org, the folder sub and sub/c.org.
tag_drawn() { load_state; [[ -n "${reported[sidebar_tag.work]-}" ]]; }
wait_for tag_drawn || fail "no tag row for work"
click_bounds "$(state sidebar_tag.work)"
filtered() { load_state; [[ "${reported[sidebar_rows]-}" == 3 ]] && find_row c.org && ! find_row b.org; }
wait_for filtered || fail "the tag did not filter the rows: $(state sidebar_rows)"
shot filtered

# Sort by Name through the sort popover stores "alphabetical".
stored() { file_holds "$config_dir/state.json" '"sort_mode": "alphabetical"'; }
click_bounds "$(state sidebar_sort_button)"
wait_for reports sidebar_sort_alpha || fail "the sort popover did not open"
click_bounds "$(state sidebar_sort_alpha)"
wait_for stored || fail "Sort by Name did not store alphabetical: $(cat "$config_dir/state.json")"
# The report follows the frame after the store, which a busy machine may draw later.
wait_for has_state sidebar_sort "Sort by Name" || fail "the sort label did not change: $(state sidebar_sort)"
shot done

# The chevron beside the plus opens "New File" and "New Folder"; the second
# asks for a name and makes the folder in the notes folder.
click_bounds "$(state sidebar_new_entry)"
wait_for reports sidebar_menu || fail "the chevron did not open its menu"
shot chevron_menu
# Two rows of one height: the second is the lower half.
IFS=, read -r mx my mw mh <<<"$(state sidebar_menu)"
click_at "$((mx + mw / 2))" "$((my + mh * 3 / 4))"
wait_for not reports sidebar_menu || fail "the chevron's menu stayed open"
asked() { load_state; [[ "${reported[minibuffer_line]-}" == "New folder name:"* ]]; }
wait_for asked || fail "New Folder did not ask for a name: $(state minibuffer_line)"
xdotool type --delay 40 projects
xdotool key Return
wait_for test -d "$notes/projects" || fail "New Folder made no folder: $(ls "$notes")"

# Dragging the second favourite (sub) onto the first reorders them, and the
# order is stored.
fav_bounds() { state "sidebar_fav.$1" | cut -d'|' -f2; }
[[ "$(state sidebar_fav.1)" == sub\|*,*,*,* ]] || fail "the second favourite is not sub: $(state sidebar_fav.1)"
IFS=, read -r fx fy fw fh <<<"$(fav_bounds 1)"
IFS=, read -r tx ty tw th <<<"$(fav_bounds 0)"
xdotool mousemove --sync "$((wx + fx + fw / 2))" "$((wy + fy + fh / 2))" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --sync "$((wx + fx + fw / 2))" "$((wy + fy + fh / 2 + (ty - fy) * step / 6))"
  pause 0.05
done
shot favorite_drag
xdotool mouseup 1
# favorites_stored LIST: state.json stores these favourite folders (LIST as
# written in JSON, without blanks).
favorites_stored() {
  local text=""
  IFS= read -r -d '' text <"$config_dir/state.json" || true
  text=${text//[$' \n']/}
  [[ "$text" == *"\"favorite_folders\":[$1]"* ]]
}
wait_for favorites_stored "\"$notes/sub\",\"$notes\"" || fail "the drag did not reorder the favourites: $(cat "$config_dir/state.json")"
sub_first() { load_state; [[ "${reported[sidebar_fav.0]-}" == "sub|"* ]]; }
wait_for sub_first || fail "the favourites shown were not reordered"
shot favorites_moved

# The context menu of the lower favourite hangs below the Favourites area, over
# the tags: it is drawn whole, and a click on its last row, "Remove from
# Favorites", removes the favourite rather than choosing the tag beneath.
[[ "$(state sidebar_filter_tags)" == work ]] || fail "the tag work is not chosen: $(state sidebar_filter_tags)"
IFS=, read -r fx fy fw fh <<<"$(fav_bounds 1)"
xdotool mousemove --sync "$((wx + fx + fw / 2))" "$((wy + fy + fh / 2))" click 3
wait_for reports sidebar_menu || fail "a right click on the favourite opened no menu"
IFS=, read -r mx my mw mh <<<"$(state sidebar_menu)"
IFS=, read -r _ tag_y _ _ <<<"$(state sidebar_tag.work)"
(( my + mh > tag_y )) || fail "the menu does not reach over the tags; the step shows nothing: $my+$mh, tags at $tag_y"
shot favorite_menu
inked "$work/favorite_menu.png" "$((wx + mx + 8))" "$((wy + my + mh - 24))" "$((mw - 16))" 18 ||
  fail "the menu's last row is not drawn"
click_at "$((mx + mw / 2))" "$((my + mh - 14))"
wait_for favorites_stored "\"$notes/sub\"" || fail "Remove from Favorites did not remove it: $(cat "$config_dir/state.json")"
wait_for not reports sidebar_menu || fail "the menu stayed open"
[[ "$(state sidebar_filter_tags)" == work ]] || fail "the click reached the tag below: $(state sidebar_filter_tags)"
shot favorite_removed
echo "ok"
