#!/usr/bin/env bash
# The notes sidebar of quorvel: super+1 shows it over a small notes folder
# (named a favourite in state.json, animations off); a click on a file row
# opens the file and draws the selection bar in the accent colour; a click on
# the tag "work" leaves only the rows tagged with it; "Sort by Name" stores
# "alphabetical". With QUORVEL_E2E_SHOTS set to a folder, the screenshots are
# copied there.
#   quorvel_sidebar_e2e.sh QUORVEL
set -euo pipefail

XVFB_SCREEN=1280x900x24
source "$(dirname "$0")/demo_session.sh"
config() { echo "$work/home/.config/quorvel/$1"; }
start_display

notes="$work/home/notes"
mkdir -p "$notes/sub" "$work/home/.config/quorvel"
printf '#+FILETAGS: :work:\n* Alpha note\nFirst body line\n' >"$notes/a.org"
printf '#+FILETAGS: :home:\n* Beta note\nSecond body line\n' >"$notes/b.org"
printf '#+FILETAGS: :work:\n* Gamma note\n' >"$notes/sub/c.org"
printf '# Read me\n' >"$notes/sub/readme.md"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}' "$notes" >"$(config settings.json)"
printf '{\n  "last_opened_file": "%s",\n  "favorite_folders": ["%s"]\n}' "$notes/a.org" "$notes" >"$(config state.json)"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { [[ "$(state document)" == "$notes/a.org" ]]; }
wait_for named || fail "quorvel did not show a.org"

shot() { import -window root "$work/$1.png" && { [[ -z "${QUORVEL_E2E_SHOTS:-}" ]] || cp "$work/$1.png" "$QUORVEL_E2E_SHOTS/"; }; }
wid=$(xdotool search --pid "$demo_pid" 2>/dev/null | head -1)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
IFS=, read -r wx wy ww wh <<<"$(state window)"

# The row of NAME: its index and bounds.
row_of() {
  local key
  key=$(grep -E "^sidebar_row\.[0-9]+=$1\|" "$work/state" | head -1 | cut -d= -f1)
  [[ -n "$key" ]] || return 1
  echo "${key#sidebar_row.} $(state "$key" | cut -d'|' -f2)"
}
click_at() { xdotool mousemove --sync "$((wx + $1))" "$((wy + $2))" click 1; }
click_bounds() { local x y w h; IFS=, read -r x y w h <<<"$1"; click_at "$((x + w / 2))" "$((y + h / 2))"; }

# super+1 shows the sidebar: the rows are drawn.
xdotool key super+1
drawn_rows() { local r; r=$(row_of b.org) && [[ "$r" == *,*,*,* ]]; }
wait_for drawn_rows || fail "super+1 did not show the sidebar rows"
[[ "$(state sidebar_rows)" == 3 ]] || fail "expected the rows sub (closed), a.org and b.org: $(state sidebar_rows)"

# A click on b.org opens it and draws the bar in the accent colour (0, 122, 255).
read -r b_index b_bounds <<<"$(row_of b.org)"
click_bounds "$b_bounds"
opened() { [[ "$(state document)" == "$notes/b.org" && "$(state sidebar_selected)" == "$b_index" ]]; }
wait_for opened || fail "the click did not open b.org"
IFS=, read -r bx by bw bh <<<"$(state "sidebar_row.$b_index" | cut -d'|' -f2)"
accent_bar() {
  shot selected
  local n
  n=$(convert "$work/selected.png" -crop "4x$((bh - 4))+$((wx + bx))+$((wy + by + 2))" +repage -fuzz 12% -fill white \
        -opaque 'rgb(0,122,255)' -fill black +opaque white -format '%[fx:mean]' info:)
  awk -v m="$n" 'BEGIN { exit !(m > 0.9) }'
}
wait_for accent_bar || fail "no accent-coloured selection bar in the row of b.org"

# The tag "work" leaves a.org, the folder sub and sub/c.org.
tag_drawn() { [[ -n "$(state sidebar_tag.work)" ]]; }
wait_for tag_drawn || fail "no tag row for work"
click_bounds "$(state sidebar_tag.work)"
filtered() { [[ "$(state sidebar_rows)" == 3 ]] && row_of c.org >/dev/null && ! row_of b.org >/dev/null; }
wait_for filtered || fail "the tag did not filter the rows: $(state sidebar_rows)"
shot filtered

# Sort by Name through the sort popover stores "alphabetical".
# The popover is placed against its button once it has been measured, so its
# first reported bounds may be those of a frame before it settled.
menu_open() {
  local first; first="$(state sidebar_sort_alpha)"
  sleep 0.2
  [[ -n "$first" && "$first" == "$(state sidebar_sort_alpha)" ]]
}
stored() { grep -q '"sort_mode": "alphabetical"' "$(config state.json)"; }
# Under load a press can land on a frame the popover has not been hit-tested
# in yet; a person would press again, and so does the test (three times at most).
for attempt in 1 2 3; do
  [[ -n "$(state sidebar_sort_alpha)" ]] || click_bounds "$(state sidebar_sort_button)"
  wait_for menu_open || fail "the sort popover did not open"
  # Rest on the item before pressing, as a hand does.
  IFS=, read -r ax ay aw ah <<<"$(state sidebar_sort_alpha)"
  xdotool mousemove --sync "$((wx + ax + aw / 2))" "$((wy + ay + ah / 2))"
  sleep 0.3
  xdotool click 1
  for _ in $(seq 30); do stored && break; sleep 0.1; done
  stored && break
done
stored || fail "Sort by Name did not store alphabetical: $(cat "$(config state.json)")"
[[ "$(state sidebar_sort)" == "Sort by Name" ]] || fail "the sort label did not change"
shot done
echo "ok"
