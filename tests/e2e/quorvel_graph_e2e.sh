#!/usr/bin/env bash
# The graph view of quorvel over a small folder of notes that link each
# other: ctrl+alt+shift+g shows it; once the layout has settled the node discs
# lie inside the canvas, drawn in colour, beside the count text; a click on a
# note's disc opens that note; typing "zzz" in the filter leaves no coloured
# pixel where the canvas was. With QUORVEL_E2E_SHOTS set to a folder, the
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
printf '#+TITLE: Delta\nAlone.\n' >"$notes/d.org"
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
echo "ok"
