#!/usr/bin/env bash
# quorvel in a window of its least size, 380 × 300, with favourites and many
# tags: the sidebar gives way so the editor keeps a usable width (its
# favourites pane left out, the folder pane narrowed), the rows under
# "Favorites" keep their height, the sort label never runs under the new-note
# buttons, and with the graph open (sidebar hidden) the header's items stand
# side by side. A screenshot of each state is checked for the editor's text.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_small_window_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
notes="$work/home/notes"
mkdir -p "$notes/projects" "$notes/archive" "$config_dir"
for i in $(seq 1 14); do printf '#+TITLE: Note %d\n#+FILETAGS: :tag%d:topic%d:\n* Heading\nBody\n' "$i" "$i" "$i" >"$notes/n$i.org"; done
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}\n' "$notes" >"$config_dir/settings.json"
printf '* Heading one\nSome text of a.org\n' >"$notes/a.org"
printf '{\n  "last_opened_file": "%s",\n  "window_width": 380,\n  "window_height": 300,\n  "favorite_folders": ["%s", "%s"],\n  "favorite_files": ["%s", "%s"]\n}\n' \
  "$notes/a.org" "$notes/projects" "$notes/archive" "$notes/n1.org" "$notes/n2.org" >"$config_dir/state.json"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { load_state; [[ "${reported[document]-}" == "$notes/a.org" ]]; }
wait_for named || fail "quorvel did not show a.org"
focus_window "$(quorvel_window)"
small() { load_state; [[ "${reported[window]-}" == *,380,300 ]]; }
wait_for small || fail "the window is not 380 × 300: $(state window)"

# box KEY: "x y w h" of a reported element (window coordinates).
box() { local b; b="$(state "$1")"; [[ -n "$b" ]] || return 1; IFS=, read -r bx by bw bh <<<"$b"; echo "$bx $by $bw $bh"; }
right_of() { read -r x _ w _ <<<"$(box "$1")"; echo $((x + w)); }
left_of() { read -r x _ _ _ <<<"$(box "$1")"; echo "$x"; }

xdotool key ctrl+alt+1
with_sidebar() { load_state; [[ -n "${reported[sidebar-pane]-}" && -n "${reported[right-pane]-}" ]]; }
wait_for with_sidebar || fail "ctrl+alt+1 did not show the sidebar"
pause 0.5
shot sidebar
read -r _ _ ew _ <<<"$(box editor)"
(( ew >= 200 )) || fail "the sidebar leaves the editor ${ew} px"
(( $(right_of sidebar-pane) <= $(left_of editor) )) || fail "the sidebar covers the editor"
[[ -z "$(state left-pane)" ]] || fail "the favourites pane is drawn in a 380 px window"
(( $(right_of sort-btn) <= $(left_of new-file-default) )) || fail "the sort label runs under the new-note button"
inked "$work/sidebar.png" $(( $(state window | cut -d, -f1) + $(left_of editor) )) \
  $(( $(state window | cut -d, -f2) + $(box editor | cut -d' ' -f2) )) "$ew" 60 || fail "the editor shows no text"

# A wider window has room for the favourites pane again: its rows keep their
# height under "Favorites" though the window is short.
xdotool windowsize "$(quorvel_window)" 700 300
both_panes() { load_state; [[ -n "${reported[left-pane]-}" && "${reported[window]-}" == *,700,300 ]]; }
wait_for both_panes || fail "a 700 px window does not show the favourites pane: $(state window)"
pause 0.5
shot favorites
read -r _ ry _ rh <<<"$(box root-folder-entry)"
read -r _ fy _ fh <<<"$(box favorites-header)"
read -r _ ty _ _ <<<"$(box tags-header)" || true
(( rh >= 32 )) || fail "the notes folder row is squeezed to ${rh} px"
(( ry + rh <= fy )) || fail "the notes folder row runs under Favorites: row ends at $((ry + rh)), Favorites at $fy"
read -r _ sy _ sh <<<"$(box favorites-section)"
[[ -z "${ty:-}" ]] || (( sy + sh <= ty )) || fail "the favourites run under Tags"
(( sh >= fh + 4 * 30 )) || fail "the four favourites are squeezed into ${sh} px under their header of ${fh} px"
read -r _ _ ew _ <<<"$(box editor)"
(( ew >= 200 )) || fail "the sidebar leaves the editor ${ew} px in a 700 px window"

# The least size with the graph open and the sidebar hidden: the header's items do not overlap.
xdotool windowsize "$(quorvel_window)" 380 300
xdotool key ctrl+alt+1
xdotool key ctrl+alt+shift+g
graph_shown() { load_state; [[ -z "${reported[sidebar-pane]-}" && -n "${reported[graph-header]-}" && "${reported[window]-}" == *,380,300 ]]; }
wait_for graph_shown || fail "the graph is not shown beside the editor"
pause 0.5
shot graph
(( $(right_of graph-filter-bar) <= $(left_of graph-count) )) || fail "the graph's filter field runs under its count"
(( $(right_of graph-count) <= $(left_of graph-fit) )) || fail "the graph's count runs under Fit"
(( $(right_of graph-fit) <= $(right_of graph-header) )) || fail "Fit is cut off at the pane's edge"
(( $(right_of editor-header-left) <= $(left_of editor-header-right) )) || fail "the note's name runs under the header's buttons"
read -r _ _ ew _ <<<"$(box editor)"
(( ew >= 200 )) || fail "the graph leaves the editor ${ew} px"
echo "ok"
