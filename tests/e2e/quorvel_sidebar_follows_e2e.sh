#!/usr/bin/env bash
# The sidebar of quorvel follows the notes folder and the open note: shown
# with ctrl+alt+1, it opens the folders above the open note (two levels down)
# and selects its row, and does so again after its folder was closed and the
# sidebar hidden and shown; a note another program writes into the folder
# shows as a row under its title within a few seconds (the index's watcher),
# a row's summary shows a link's description, and a note another program
# deletes loses its row; a click on a row whose note is gone opens nothing
# and says nothing.
#   quorvel_sidebar_follows_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$notes/sub/deep" "$config_dir"
printf '#+title: Alpha\n* Alpha note\nFirst body line\n' >"$notes/a.org"
printf '#+title: Beta\n* Beta note\n' >"$notes/b.org"
printf '#+title: Inner thoughts\n* Inner\nDeep body\n' >"$notes/sub/deep/inner.org"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
printf '{\n  "last_opened_file": "%s"\n}' "$notes/sub/deep/inner.org" >"$config_dir/state.json"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { load_state; [[ "${reported[document]-}" == "$notes/sub/deep/inner.org" ]]; }
wait_for named || fail "quorvel did not show inner.org"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"
IFS=, read -r wx wy _ _ <<<"$(state window)"

click_bounds() {
  local x y w h
  IFS=, read -r x y w h <<<"$1"
  xdotool mousemove --sync "$((wx + x + w / 2))" "$((wy + y + h / 2))" click 1
}
# The open note's row is there, drawn and selected.
revealed() {
  load_state
  find_row inner.org && [[ "$row_bounds" == *,*,*,* && "${reported[sidebar_selected]-}" == "$row_index" ]]
}

# 1. Shown, the sidebar opens sub and deep and selects inner.org.
xdotool key ctrl+alt+1
wait_for revealed || fail "showing the sidebar did not reveal inner.org: rows $(state sidebar_rows), selected $(state sidebar_selected)"
[[ "$(state sidebar_row_shown.$row_index)" == "Inner thoughts|"* ]] ||
  fail "the row shows $(state sidebar_row_shown.$row_index), not the note's title"
shot revealed
IFS=, read -r rx ry _ rh <<<"$row_bounds"
accent_bar() {
  shot revealed
  [[ "$(convert "$work/revealed.png" -crop "4x$((rh - 4))+$((wx + rx))+$((wy + ry + 2))" +repage -fuzz 12% -fill white \
        -opaque 'rgb(0,122,255)' -fill black +opaque white -format '%[fx:mean > 0.9]' info:)" == 1 ]]
}
wait_for accent_bar || fail "no accent-coloured selection bar in the row of inner.org"

# 2. sub closed by a click, the sidebar hidden and shown again: revealed again.
load_state
find_row sub || fail "no row sub"
click_bounds "$row_bounds"
closed() { load_state; ! find_row inner.org; }
wait_for closed || fail "a click on sub did not close it"
xdotool key ctrl+alt+1
hidden() { load_state; find_row a.org && [[ -z "$row_bounds" ]]; }
wait_for hidden || fail "ctrl+alt+1 did not hide the sidebar"
xdotool key ctrl+alt+1
wait_for revealed || fail "showing the sidebar again did not reveal inner.org"

# 3. A note written by another program shows under its title, its summary
#    showing a link's description; timed from the write.
start=$(date +%s%N)
printf '#+title: Made elsewhere\nSee [[https://example.org/x][the example]] here\n' >"$notes/elsewhere.org"
appeared() { load_state; find_row elsewhere.org; }
wait_for appeared || fail "the note another program wrote never showed in the sidebar"
echo "a new note showed after $(( ($(date +%s%N) - start) / 1000000 )) ms"
[[ "$(state sidebar_row_shown.$row_index)" == "Made elsewhere|See the example here" ]] ||
  fail "the new row shows $(state sidebar_row_shown.$row_index)"
shot appeared

# 4. A note deleted by another program loses its row; the open note stays selected.
rm "$notes/b.org"
gone() { load_state; ! find_row b.org; }
wait_for gone || fail "the deleted note kept its row"
wait_for revealed || fail "inner.org lost its selection when another note went"

# 5. A row whose note went before the sidebar saw it: a click opens nothing, says nothing.
load_state
find_row a.org || fail "no row a.org"
a_bounds=$row_bounds
mv "$notes/a.org" "$work/a.org"
click_bounds "$a_bounds"
gone_a() { load_state; ! find_row a.org; }
wait_for gone_a || fail "the stale row of a.org stayed"
[[ "$(state document)" == "$notes/sub/deep/inner.org" ]] || fail "the stale row opened $(state document)"
[[ "$(state minibuffer_line)" != *a.org* ]] || fail "the stale row gave a message: $(state minibuffer_line)"
shot stale_click
echo "ok"
