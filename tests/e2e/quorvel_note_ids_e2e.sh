#!/usr/bin/env bash
# Notes that carry their ID in their own property drawer and link to each
# other by it across sub-folders, as a grown notes folder does (written by
# tests/support/make-notes-folder.py; its in-note heading links are taken out, they link no
# notes). The graph's header counts the notes and the links between them as
# this script counts them from the files; the backlinks panel lists every note
# that links to the hub (an ID written in lower case counts, a fuzzy link
# naming a note's file does not); C-c C-o on an id: link in a sub-folder opens the note
# of a sibling folder at its top; an ID no note holds is said in the bottom
# line; a link written and saved in the program reaches the panel and the
# graph without a restart; links to an ID no note holds and to a missing note
# are drawn in the theme's error colour, not in the colour of a link that
# leads somewhere. The notes folder is set with a trailing "/".
#   quorvel_note_ids_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$config_dir"
python3 "$(dirname "$0")/../support/make-notes-folder.py" "$notes" 60 >/dev/null
find "$notes" -name '*.org' -exec sed -i '/ in this note\.$/d' {} +
notes=$(realpath "$notes")

# The script's own count, and where to follow a link: a note in "projects"
# whose first id: link leads into another sub-folder.
python3 - "$notes" "$(dirname "$0")" >"$work/expected" <<'EOF'
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from notes_folder_links import note_links, read_notes
root = sys.argv[1]
files, ids = read_notes(root)
pairs, to_hub = set(), set()
hub = os.path.join(root, "index.org")
jump = None
for path, kind, m, dest in note_links(files, ids):
    pairs.add((path, dest))
    if dest == hub:
        to_hub.add(path)
    to = os.path.relpath(dest, root)
    if (jump is None and kind == "id" and os.path.relpath(path, root).startswith("projects/")
            and "/" in to and not to.startswith("projects/")):
        jump = (path, m.start() + 2, dest)
print("files=%d" % len(files))
print("links=%d" % len(pairs))
print("hub_backlinks=%d" % len(to_hub))
print("jump_from=%s" % jump[0])
print("jump_at=%d" % jump[1])
print("jump_to=%s" % jump[2])
out = {d for (a, d) in pairs if a == jump[2]}
print("jump_to_outgoing=%d" % len(out))
new = next(p for p in sorted(files) if p != jump[2] and p not in out)
print("new_link_id=%s" % next(i for i, p in ids.items() if p == new))
EOF
expect() { sed -n "s/^$1=//p" "$work/expected"; }
files=$(expect files) links=$(expect links)
jump_from=$(expect jump_from) jump_to=$(expect jump_to) jump_at=$(expect jump_at)
# A link to no note at the end of the note the jump starts from.
printf 'Nowhere: [[id:no-such-note]]\n' >>"$jump_from"
# A note whose ID is written in lower case, linked by one note; two notes
# with a fuzzy [[Other]] link, a search in their own text that names no file:
# three more notes, one more link.
printf ':properties:\n:id: other-lower-case\n:end:\n#+title: Other\n' >"$notes/other.org"
printf '#+title: Linker\nSee [[id:other-lower-case][the other note]].\n' >"$notes/linker.org"
printf '#+title: Dangling\nA dangling [[Other]] link.\n' >"$notes/dangling.org"
printf 'A dangling [[Other]] link.\n' >>"$notes/index.org"
files=$((files + 3)) links=$((links + 1))

printf '{\n  "default_save_directory": "%s/",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
printf '{\n  "last_opened_file": "%s"\n}' "$notes/index.org" >"$config_dir/state.json"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
named() { load_state; [[ "${reported[document]-}" == "$1" ]]; }
wait_for named "$notes/index.org" || fail "quorvel did not show index.org"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"
IFS=, read -r wx wy _ _ <<<"$(state window)"

# The hub's backlinks: every note that links to it.
xdotool key ctrl+alt+shift+b
listed() { load_state; [[ "${reported[backlinks]-}" == "$1" ]]; }
listed_out() { load_state; [[ "${reported[outgoing_links]-}" == "$1" ]]; }
wait_for listed "$(expect hub_backlinks)" || fail "backlinks of index.org: $(state backlinks), not $(expect hub_backlinks)"
pause 0.3
shot backlinks
IFS=, read -r px py pw ph <<<"$(state backlinks-panel)"
inked "$work/backlinks.png" $((wx + px)) $((wy + py + 40)) "$pw" 120 || fail "no backlink entries drawn"
xdotool key ctrl+alt+shift+b

# The graph's header against the script's count.
xdotool key ctrl+alt+shift+g
counted() { load_state; [[ "${reported[graph_count]-}" == "$1" ]]; }
wait_for counted "$files files · $links links" || fail "graph count: $(state graph_count), not $files files · $links links"
xdotool key ctrl+alt+shift+g

# The cursor to a byte offset of the note shown: down to the start of its
# line, then right to it.
cursor_at() { load_state; [[ "${reported[cursor]-}" == "$1" ]]; }
cursor_moved() { load_state; [[ "${reported[cursor]-}" != "$1" ]]; }
step() {
  local was=${reported[cursor]:-0}
  xdotool key "$1"
  wait_up_to 2 cursor_moved "$was" || true
}
move_to() {
  local line_start tries=0
  line_start=$(python3 -c 'import sys; print(open(sys.argv[1]).read().rfind("\n", 0, int(sys.argv[2])) + 1)' "$(state document)" "$1")
  xdotool key ctrl+Home
  wait_for cursor_at 0 || fail "ctrl+Home did not reach the top"
  while load_state; ((${reported[cursor]:-0} < line_start && tries++ < 400)); do step Down; done
  while load_state; ((${reported[cursor]:-0} < $1 && tries++ < 400)); do step Right; done
  wait_for cursor_at "$1" || fail "the cursor did not reach $1: $(state cursor)"
}

# C-c C-o across sub-folders: from the hub's list to the note in "projects",
# where an ID no note holds is said, then on to a note of another folder,
# which opens at its top.
offset_of() { python3 -c 'import sys; print(open(sys.argv[1]).read().rindex(sys.argv[2]) + 2)' "$1" "$2"; }
move_to "$(offset_of "$notes/index.org" "[[id:$(sed -n '2s/^:ID: //p' "$jump_from")]")"
xdotool key ctrl+c ctrl+o
wait_for named "$jump_from" || fail "C-c C-o on the hub's link did not open $jump_from: $(state document)"
move_to "$(offset_of "$jump_from" "[[id:no-such-note]")"
xdotool key ctrl+c ctrl+o
said() { load_state; [[ "${reported[minibuffer_line]-}" == "$1" ]]; }
wait_for said "No note with ID no-such-note" || fail "the bottom line says: $(state minibuffer_line)"
[[ "$(state document)" == "$jump_from" ]] || fail "a link to no note left $jump_from"
move_to "$jump_at"
xdotool key ctrl+c ctrl+o
wait_for named "$jump_to" || fail "C-c C-o did not open $jump_to from $jump_from: $(state document)"
wait_for cursor_at 0 || fail "the note did not open at its top: $(state cursor)"

# A link written and saved in the program: one more outgoing link in the
# panel, one more link in the graph, without a restart.
xdotool key ctrl+alt+shift+b
wait_for listed_out "$(expect jump_to_outgoing)" || fail "outgoing links of $jump_to: $(state outgoing_links)"
xdotool key ctrl+End
xdotool type --delay 20 "See [[id:$(expect new_link_id)][a new link]]."
xdotool key ctrl+x ctrl+s
wait_for listed_out "$(($(expect jump_to_outgoing) + 1))" || fail "the saved link is not among the outgoing links: $(state outgoing_links)"
grep -q "a new link" "$jump_to" || fail "the link was not written"
xdotool key ctrl+alt+shift+b
xdotool key ctrl+alt+shift+g
wait_for counted "$files files · $((links + 1)) links" || fail "graph count after the save: $(state graph_count)"
pause 0.3
shot graph
IFS=, read -r tx ty tw th <<<"$(state graph-count)"
awk -v d="$(darkest "$work/graph.png" $((wx + tx)) $((wy + ty)) "$tw" "$th")" 'BEGIN { exit !(d < 0.8) }' ||
  fail "the graph's count text is not drawn"
xdotool key ctrl+alt+shift+g
# The editor has the graph's room again, and its lines their width, before
# its colours are counted.
graph_gone() { load_state; [[ ! -v reported[graph-count] ]]; }
wait_for graph_gone || fail "ctrl+alt+shift+g did not close the graph"

# Links that lead nowhere, typed under the one just saved: drawn in the
# theme's error colour, the saved link in the link colour.
IFS=, read -r ex ey ew eh <<<"$(state editor)"
# colored SHOT COLOUR: how many pixels of the editor are near that colour.
colored() {
  convert "$work/$1.png" -crop "${ew}x${eh}+$((wx + ex))+$((wy + ey))" +repage -fuzz 15% \
    -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
link_blue='#308ce8' error_red='#d36151'
pause 0.3
shot links-before
xdotool key ctrl+End Return
xdotool type --delay 20 "[[id:no-such-note][a lost link]] and [[file:gone.org][a gone note]]"
typed() { load_state; [[ "${reported[text]-}" == *"a gone note]]"* ]]; }
wait_for typed || fail "the links to nowhere were not typed: $(state text)"
blue_before=$(colored links-before "$link_blue") red_before=$(colored links-before "$error_red")
((blue_before > 40)) || fail "the saved link is not drawn in the link colour ($blue_before pixels)"
# Their colours follow once their targets are looked up, which a slow build
# takes its time over.
blue_after="" red_after=""
recoloured() {
  shot links-after
  blue_after=$(colored links-after "$link_blue") red_after=$(colored links-after "$error_red")
  ((red_after - red_before > 80 && blue_after - blue_before < 40))
}
if ! wait_for recoloured; then
  ((red_after - red_before > 80)) ||
    fail "the links to nowhere are not drawn in the error colour ($red_before, then $red_after pixels)"
  fail "the links to nowhere are drawn in the link colour ($blue_before, then $blue_after pixels)"
fi
echo "ok"
