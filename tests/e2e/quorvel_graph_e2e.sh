#!/usr/bin/env bash
# The graph view of quorvel over a small folder of notes that link each
# other: ctrl+alt+shift+g shows it; once the layout has settled the node discs
# lie inside the canvas, drawn in colour, beside the count text; a click on a
# note's disc opens that note; after a pan the graph is fitted again when the
# window is resized; typing "zzz" in the filter leaves no coloured pixel where
# the canvas was, a heading's tag finds its note and the header counts what
# the filter shows; Escape in the filter field leaves a note's neighbourhood. With QUORVEL_E2E_SHOTS set to a folder, the
# screenshots are copied there.
#   quorvel_graph_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$notes/sub" "$work/home/.config/quorvel"
printf '#+TITLE: Alpha\n#+FILETAGS: :work:\nSee [[file:b.org][b]] and [[file:sub/c.org][c]].\n' >"$notes/a.org"
printf '#+TITLE: Beta\n#+FILETAGS: :home:\nBack to [[file:a.org][a]].\n' >"$notes/b.org"
printf '#+TITLE: Gamma\n#+FILETAGS: :work:\nOn to [[file:../b.org][b]].\n' >"$notes/sub/c.org"
printf '#+TITLE: Delta\nAlone.\n* Plan :garden:\n' >"$notes/d.org"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
printf '{\n  "last_opened_file": "%s"\n}' "$notes/a.org" >"$config_dir/state.json"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { load_state; [[ "${reported[document]-}" == "$1" ]]; }
wait_for named "$notes/a.org" || fail "quorvel did not show a.org"

wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
IFS=, read -r wx wy ww wh <<<"$(state window)"

# The most saturated pixel (0 to 1) in a part of an image.
saturated() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:; }
# The saturation and the gray (0 to 1) of one pixel, as "S G".
pixel_at() {
  convert "$1" -crop "1x1+$2+$3" +repage \( +clone -colorspace HSL -channel G -separate +channel \
    -format '%[fx:maxima] ' -write info: +delete \) -colorspace gray -format '%[fx:minima]' info:
}

xdotool key ctrl+alt+shift+g
settled() { load_state; [[ "${reported[graph_settled]-}" == 1 && "${reported[graph_nodes]-}" == 4 && -n "${reported[graph_canvas]-}" ]]; }
wait_for settled || fail "the graph did not settle with four notes"
[[ "$(state graph_count)" == "4 files · 4 links" ]] || fail "count text: $(state graph_count)"
pause 0.3
shot graph
IFS=, read -r cx cy cw ch <<<"$(state graph_canvas)"
for i in 0 1 2 3; do
  IFS='|' read -r pos path <<<"$(state "graph_node.$i")"
  IFS=, read -r nx ny <<<"$pos"
  ((nx > cx && nx < cx + cw && ny > cy && ny < cy + ch)) || fail "node $i ($path) at $pos lies outside the canvas $cx,$cy,$cw,$ch"
  # A palette colour is saturated; the accent colour (the open note, untagged notes) is dark on the light theme.
  read -r s d <<<"$(pixel_at "$work/graph.png" $((wx + nx)) $((wy + ny)))"
  awk -v s="$s" -v d="$d" 'BEGIN { exit !(s > 0.2 || d < 0.35) }' ||
    fail "no disc under node $i ($path) at $pos"
done
IFS=, read -r tx ty tw th <<<"$(state graph-count)"
# Muted text on the light background.
awk -v d="$(darkest "$work/graph.png" $((wx + tx)) $((wy + ty)) "$tw" "$th")" 'BEGIN { exit !(d < 0.8) }' ||
  fail "the count text is not drawn"

# Every reported node lies inside the canvas, on a disc, in SHOT.
nodes_on_discs() {
  IFS=, read -r cx cy cw ch <<<"$(state graph_canvas)"
  for i in 0 1 2 3; do
    IFS='|' read -r pos path <<<"$(state "graph_node.$i")"
    IFS=, read -r nx ny <<<"$pos"
    ((nx > cx && nx < cx + cw && ny > cy && ny < cy + ch)) || fail "$1: node $i ($path) at $pos lies outside the canvas $cx,$cy,$cw,$ch"
    read -r s d <<<"$(pixel_at "$work/$1.png" $((wx + nx)) $((wy + ny)))"
    awk -v s="$s" -v d="$d" 'BEGIN { exit !(s > 0.2 || d < 0.35) }' || fail "$1: no disc under node $i ($path) at $pos"
  done
}

# A pan by a drag on the empty canvas stops the fitting; a resize of the
# window fits the graph again, every disc inside the new canvas.
xdotool mousemove $((wx + cx + 6)) $((wy + cy + ch - 6)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove_relative -- 30 -25; pause 0.03; done
xdotool mouseup 1
not_fitting() { load_state; [[ "${reported[graph_fitting]-}" == 0 ]]; }
wait_for not_fitting || fail "a drag on the empty canvas did not pan the graph"
xdotool windowsize "$wid" $((ww + 160)) $((wh - 60))
refitted() {
  load_state
  [[ "${reported[graph_fitting]-}" == 1 && "${reported[graph_canvas]-}" != "$cx,$cy,$cw,$ch" ]]
}
wait_for refitted || fail "the resized window did not fit the graph again: $(state graph_canvas) $(state graph_fitting)"
IFS=, read -r wx wy ww wh <<<"$(state window)"
pause 0.3
shot refitted
nodes_on_discs refitted

# A click on Beta's disc opens b.org.
beta=$(grep -E "^graph_node\.[0-9]+=.*\|.*/b\.org$" "$work/state" | head -1 | cut -d= -f2 | cut -d'|' -f1)
[[ -n "$beta" ]] || fail "b.org is not among the reported nodes"
IFS=, read -r bx by <<<"$beta"
xdotool mousemove $((wx + bx)) $((wy + by))
pause 0.3
xdotool click 1
wait_for named "$notes/b.org" || fail "a click on Beta's disc did not open b.org"

# "zzz" matches nothing: no coloured pixel is left where the canvas was.
IFS=, read -r fx fy fw fh <<<"$(state graph-filter-bar)"
xdotool mousemove $((wx + fx + fw / 2)) $((wy + fy + fh / 2)) click 1
pause 0.2
xdotool type --delay 50 zzz
filtered() { load_state; [[ "${reported[graph_query]-}" == zzz && "${reported[graph_count]-}" == "0 / 4 files · 0 links" ]]; }
wait_for filtered || fail "typing zzz did not empty the graph: $(state graph_query) $(state graph_count)"
pause 0.3
shot filtered
awk -v s="$(saturated "$work/filtered.png" $((wx + cx)) $((wy + cy)) "$cw" "$ch")" 'BEGIN { exit !(s < 0.15) }' ||
  fail "a node colour is left in the canvas after zzz"

# Escape empties the field; a heading's tag finds Delta, and the header
# counts the one note shown.
xdotool key Escape
emptied() { load_state; [[ "${reported[graph_count]-}" == "4 files · 4 links" ]]; }
wait_for emptied || fail "Escape did not empty the filter: $(state graph_count)"
xdotool type --delay 50 garden
found() { load_state; [[ "${reported[graph_count]-}" == "1 / 4 files · 0 links" ]]; }
wait_for found || fail "the heading tag garden did not find Delta: $(state graph_count)"
xdotool key Escape
wait_for emptied || fail "Escape did not empty the filter: $(state graph_count)"

# A double click on Beta shows its neighbourhood; Escape with the (empty)
# filter field focused leaves it.
wait_for settled || fail "the whole graph did not settle again"
IFS=, read -r cx cy cw ch <<<"$(state graph_canvas)"
beta=$(grep -E "^graph_node\.[0-9]+=.*\|.*/b\.org$" "$work/state" | head -1 | cut -d= -f2 | cut -d'|' -f1)
IFS=, read -r bx by <<<"$beta"
xdotool mousemove $((wx + bx)) $((wy + by))
pause 0.3
xdotool click --repeat 2 --delay 80 1
local_mode() { load_state; [[ "${reported[graph_count]-}" == "3 / 4 files · "* ]]; }
wait_for local_mode || fail "a double click on Beta did not show its neighbourhood: $(state graph_count)"
IFS=, read -r fx fy fw fh <<<"$(state graph-filter-bar)"
xdotool mousemove $((wx + fx + fw / 2)) $((wy + fy + fh / 2)) click 1
pause 0.2
xdotool key Escape
wait_for emptied || fail "Escape in the filter field did not leave the neighbourhood: $(state graph_count)"
echo "ok"
