#!/usr/bin/env bash
# The graph view of quorvel over a generated notes folder of 300 notes shaped
# like a real one (sub-folders, id:, file: and heading links, three hub notes
# linked from every note): once the layout has settled, the screenshot of the
# canvas shows many separate node discs, all of them inside the canvas and
# none of them (a hub's) covering a good part of it, and every reported node
# lies inside it. A drag on a node restarts the layout and
# it settles again just as readable, without opening the dragged note. With QUORVEL_E2E_SHOTS set to a folder,
# the screenshots are copied there.
#   quorvel_graph_folder_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$work/home/.config/quorvel"
python3 "$(dirname "$0")/../support/make-notes-folder.py" "$notes" 300 >/dev/null
printf '{\n  "default_save_directory": "%s/",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
printf '{\n  "last_opened_file": "%s"\n}' "$notes/index.org" >"$config_dir/state.json"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { load_state; [[ "${reported[document]-}" == "$1" ]]; }
wait_for named "$notes/index.org" || fail "quorvel did not show index.org"

wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
IFS=, read -r wx wy ww wh <<<"$(state window)"

# The separate saturated blobs (node discs in their palette colours; links
# and text are gray) of at least 4 pixels in a part of an image, as
# "COUNT LEFT TOP RIGHT BOTTOM WIDEST" (the box around all of them, image
# pixels, and the largest width or height of one blob).
discs() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace HSL -channel G -separate +channel -threshold 35% \
    -define connected-components:verbose=true -define connected-components:area-threshold=4 \
    -connected-components 8 null: |
    awk -v x="$2" -v y="$3" '$NF == "srgb(255,255,255)" || $NF == "gray(255)" {
        split($2, g, /[x+]/); n++
        l = x + g[3]; t = y + g[4]; r = l + g[1]; b = t + g[2]
        if (n == 1 || l < L) L = l; if (n == 1 || t < T) T = t; if (n == 1 || r > R) R = r; if (n == 1 || b > B) B = b
        if (g[1] > W) W = g[1]; if (g[2] > W) W = g[2]
      } END { printf "%d %d %d %d %d %d\n", n, L, T, R, B, W }'
}

# The layout has settled with every note and its canvas (a loaded machine may
# take long over the 300 notes); each reported node
# lies inside the canvas.
check_settled() {
  settled() { load_state; [[ "${reported[graph_settled]-}" == 1 && "${reported[graph_nodes]-}" == 300 && -n "${reported[graph_canvas]-}" ]]; }
  wait_up_to 90 settled || fail "the graph did not settle with 300 notes ($1): $(state graph_nodes) $(state graph_settled)"
  IFS=, read -r cx cy cw ch <<<"$(state graph_canvas)"
  # The report may still say "settled" for a frame or two after a drag starts
  # the layout again, and a loaded machine draws late: look again, a few
  # times, until the screenshot shows the discs apart.
  apart() {
    shot "$1"
    read -r count _ <<<"$(discs "$work/$1.png" $((wx + cx)) $((wy + cy)) "$cw" "$ch")"
    ((count >= 250))
  }
  pause 0.3
  wait_up_to 20 apart "$1" || true
  local i pos path nx ny
  for i in $(seq 0 63); do
    IFS='|' read -r pos path <<<"$(state "graph_node.$i")"
    IFS=, read -r nx ny <<<"$pos"
    ((nx > cx && nx < cx + cw && ny > cy && ny < cy + ch)) ||
      fail "node $i ($path) at $pos lies outside the canvas $cx,$cy,$cw,$ch ($1)"
  done
  local count l t r b widest
  read -r count l t r b widest <<<"$(discs "$work/$1.png" $((wx + cx)) $((wy + cy)) "$cw" "$ch")"
  echo "$1: $count separate discs over $l,$t-$r,$b, the widest $widest px"
  # A diverged layout shows one disc or none; a settled one nearly all 300
  # apart (a disc drawn over a link of the same hue may join it).
  ((count >= 250)) || fail "only $count separate node discs in the canvas ($1)"
  # No disc (a hub's, linked from every note) covers a good part of the
  # canvas and the notes under it.
  ((widest * 5 < cw && widest * 5 < ch)) || fail "a disc $widest px wide in a canvas of $cw × $ch ($1)"
  # The drawing spreads over the canvas rather than huddling in a corner.
  (((r - l) > cw / 3 || (b - t) > ch / 3)) || fail "the discs fill only $l,$t-$r,$b of the canvas ($1)"
}

xdotool key ctrl+alt+shift+g
check_settled graph

# Drag the first reported node 80 px aside: the layout runs again and settles
# without scattering the others.
IFS='|' read -r pos _ <<<"$(state graph_node.5)"
IFS=, read -r nx ny <<<"$pos"
xdotool mousemove $((wx + nx)) $((wy + ny))
pause 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((wx + nx + step * 10)) $((wy + ny))
  pause 0.05
done
xdotool mouseup 1
pause 0.5
# The drag opened nothing: the note shown is still index.org. The pointer
# then moves to an empty corner of the canvas, so no node is hovered (a
# hovered node dims the others).
[[ "$(state document)" == "$notes/index.org" ]] || fail "the drag opened $(state document)"
IFS=, read -r cx cy _ _ <<<"$(state graph_canvas)"
xdotool mousemove $((wx + cx + 6)) $((wy + cy + 6))
check_settled dragged
echo "ok"
