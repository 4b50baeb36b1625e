#!/usr/bin/env bash
# The notes index of quorvel over a generated folder of 10,000 notes: the note
# is on screen before the index is ready; then the hub's backlinks arrive, a
# saved link shows among the note's outgoing links, a note another program
# writes into the folder reaches the backlinks and the sidebar, and a second
# start takes the index from the cache, reading no note again.
#   quorvel_notes_index_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$config_dir"
python3 "$(dirname "$0")/../support/make-notes-folder.py" "$notes" 10000 >/dev/null
# What the index must find, counted from the files: the notes that link to the
# hub by id: or file: links, and the notes the hub links to.
python3 - "$notes" "$(dirname "$0")" >"$work/expected" <<'PY'
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from notes_folder_links import note_links, read_notes
root = sys.argv[1]
files, ids = read_notes(root)
hub = os.path.join(root, "index.org")
to_hub, from_hub = set(), set()
for path, kind, m, dest in note_links(files, ids):
    if dest == hub: to_hub.add(path)
    if path == hub: from_hub.add(dest)
print("hub_backlinks=%d" % len(to_hub))
print("hub_outgoing=%d" % len(from_hub))
print("inbox_linked=%d" % (os.path.join(root, "inbox.org") in from_hub))
PY
expect() { sed -n "s/^$1=//p" "$work/expected"; }
backlinks=$(expect hub_backlinks) outgoing=$(expect hub_outgoing)
[[ "$(expect inbox_linked)" == 0 ]] || fail "the generated hub links inbox.org already"

printf '{\n  "default_save_directory": "%s/",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
printf '{\n  "last_opened_file": "%s"\n}' "$notes/index.org" >"$config_dir/state.json"
launch() {
  HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >>"$work/demo.log" 2>&1 &
  demo_pid=$!
}
launch "$1"
named() { load_state; [[ "${reported[document]-}" == "$notes/index.org" ]]; }
wait_for named || fail "quorvel did not show index.org"
# 1. The note is shown while the 10,000 notes are still being read.
[[ "$(state index_state)" == reading ]] || fail "the index was $(state index_state) before the note was shown"

wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"
IFS=, read -r wx wy _ _ <<<"$(state window)"
# View ▸ Turn On Backlinks and View ▸ Turn On Sidebar (the fourth and fifth items).
show_panels() {
  local item key
  for item in Backlinks Sidebar; do
    key=$([[ $item == Backlinks ]] && echo backlinks-panel || echo sidebar-pane)
    choose_menu View "Turn On $item" || fail "no View ▸ Turn On $item"
    shown() { load_state; [[ -n "${reported[$key]-}" && -z "${reported[menu_open]-}" ]]; }
    wait_for shown || fail "View ▸ Turn On $item did not show the $key"
  done
}
show_panels

# 2. The hub's backlinks arrive, every note read from disk.
linked() { load_state; [[ "${reported[backlinks]-}" == "$1" && "${reported[outgoing_links]-}" == "$2" ]]; }
wait_up_to 60 linked "$backlinks" "$outgoing" ||
  fail "backlinks/outgoing of index.org: $(state backlinks)/$(state outgoing_links), not $backlinks/$outgoing"
[[ "$(state index_source)" == disk && "$(state index_read)" == 10000 ]] ||
  fail "the first start read $(state index_read) notes from $(state index_source)"
shot backlinks
IFS=, read -r px py pw ph <<<"$(state backlinks-panel)"
inked "$work/backlinks.png" $((wx + px)) $((wy + py + 40)) "$pw" 120 || fail "no backlink entries drawn"

# 3. A link typed below the hub's keywords (its drawer stays first) and saved:
#    one outgoing link more, on disk too, and the backlinks as they were.
focus_editor
xdotool key Down Down Down Down Down
xdotool type --delay 30 'See [[file:inbox.org]]'
xdotool key Return ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 && "${reported[outgoing_links]-}" == "$1" ]]; }
wait_for saved $((outgoing + 1)) || fail "after the save: dirty $(state dirty), $(state outgoing_links) outgoing links"
wait_for linked "$backlinks" $((outgoing + 1)) || fail "after the save: $(state backlinks) backlinks"
grep -qF 'See [[file:inbox.org]]' "$notes/index.org" || fail "the link is not on disk"

# 4. Another program writes a note that links to the hub: the backlinks and
#    the sidebar follow within seconds, without a key pressed.
printf '#+title: Newcomer\nBack to [[file:index.org][the index]]\n' >"$notes/newcomer.org"
in_sidebar() {
  load_state
  local k
  for k in "${!reported[@]}"; do [[ "$k" == sidebar_row.* && "${reported[$k]}" == newcomer.org\|* ]] && return 0; done
  return 1
}
wait_for linked $((backlinks + 1)) $((outgoing + 1)) || fail "the new note's link did not reach the backlinks: $(state backlinks)"
wait_for in_sidebar || fail "newcomer.org is not in the sidebar"
shot newcomer

# 5. A second start: the index comes from the cache, no note read again.
pause 1
kill "$demo_pid"; wait "$demo_pid" 2>/dev/null || true
rm -f "$work/state"
launch "$1"
wait_for named || fail "quorvel did not show index.org again"
wid=$(quorvel_window)
focus_window "$wid"
show_panels
cached() { load_state; [[ "${reported[index_state]-}" == ready ]]; }
wait_up_to 60 cached || fail "the index did not become ready on the second start"
[[ "$(state index_source)" == cache && "$(state index_read)" == 0 ]] ||
  fail "the second start read $(state index_read) notes from $(state index_source), cache $(state index_cache)"
wait_for linked $((backlinks + 1)) $((outgoing + 1)) ||
  fail "from the cache: $(state backlinks)/$(state outgoing_links) links"
shot second_start
echo "quorvel_notes_index: ok"
