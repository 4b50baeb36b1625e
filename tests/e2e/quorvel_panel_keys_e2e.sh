#!/usr/bin/env bash
# The panels by keys alone, on a folder of four notes (a.org links to c.org,
# b.org and d.org link to a.org): ctrl+alt+1 shows the sidebar and F6 gives
# its rows the keys, the open note's row selected; Down and Enter open the
# next note; Tab goes on to the filter field and stays inside the sidebar;
# text typed there filters, Down goes into the rows it leaves, Enter opens
# one; Escape brings the keys back to the editor, where typing lands in the
# note. With the linked files shown, F6 twice reaches them past the sidebar;
# Down and Enter open a note linking here; Shift+F6 goes back. With the graph
# shown, F6 reaches its filter field, and Escape, once the field is empty, the editor.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_panel_keys_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
mkdir -p "$config_dir" "$work/home/notes"
notes="$work/home/notes"
printf '{\n  "default_save_directory": "%s",\n  "animations": false\n}' "$notes" >"$config_dir/settings.json"
printf '* Bee\nLinks to [[file:a.org][A]].\n' >"$notes/b.org"
printf '* Sea\nNo links.\n' >"$notes/c.org"
printf '* Dee\nAlso [[file:a.org][A]].\n' >"$notes/d.org"
start_quorvel "$1" $'* Heading one\nSee [[file:c.org][C]].\n'
IFS=, read -r wx wy ww wh <<<"$(state window)"
focus_editor

keys_in() { load_state; [[ "${reported[panel_keys]-}" == "$1" ]]; }
doc_is() { load_state; [[ "${reported[document]-}" == "$notes/$1" ]]; }
selected() { state sidebar_selected; }
xdotool key ctrl+alt+1
wait_for reports sidebar-pane || fail "ctrl+alt+1 did not show the sidebar"
wait_for has_state sidebar_rows 4 || fail "the sidebar does not list the four notes: $(state sidebar_rows)"
xdotool key F6
wait_for keys_in sidebar || fail "F6 did not give the sidebar's rows the keys: '$(state panel_keys)'"
wait_for reports sidebar_selected || fail "no row selected when the sidebar took the keys"
shot sidebar-keys

# Down and Enter open the row below; the sidebar keeps the keys.
before=$(selected)
xdotool key Down
moved() { load_state; [[ -n "${reported[sidebar_selected]-}" && "${reported[sidebar_selected]}" != "$before" ]]; }
wait_for moved || fail "Down did not move the selection from row $before"
xdotool key Return
other_note() { load_state; [[ "${reported[document]-}" == "$notes/"?.org && "${reported[document]}" != "$notes/a.org" ]]; }
wait_for other_note || fail "Enter on row $(selected) opened no other note: $(state document)"
keys_in sidebar || fail "opening a note took the keys from the sidebar: '$(state panel_keys)'"

# Tab goes to the filter field and Shift+Tab back, never out of the sidebar.
xdotool key Tab
in_sidebar() { load_state; [[ "${reported[panel_keys]-}" == sidebar* ]]; }
for _ in 1 2 3 4 5 6; do
  in_sidebar || fail "Tab left the sidebar: '$(state panel_keys)', editor '$(state editor_focus)'"
  [[ "$(state sidebar_filter_focused)" == 1 ]] && break
  xdotool key Tab
  pause 0.2
done
wait_for has_state sidebar_filter_focused 1 || fail "Tab never reached the filter field"
xdotool type --delay 30 dee
filtered() { load_state; [[ "${reported[sidebar_rows]-}" == 1 ]]; }
wait_for filtered || fail "typing in the filter did not leave d.org alone: $(state sidebar_rows)"
xdotool key Down
wait_for keys_in sidebar || fail "Down in the filter field did not go into its rows: '$(state panel_keys)'"
wait_for has_state sidebar_selected 0 || fail "the filter's row is not selected: '$(selected)'"
xdotool key Return
wait_for doc_is d.org || fail "Enter on the filtered row did not open d.org: $(state document)"
shot sidebar-filtered

# Escape: back to the editor, whose keys type into the note.
xdotool key Escape
wait_for keys_in "" || fail "Escape did not take the keys from the sidebar: '$(state panel_keys)'"
wait_for has_state editor_focus editor || fail "Escape did not give the editor the keys: $(state editor_focus)"
xdotool type --delay 30 "Z"
wait_for has_state text_head 'Z* Dee' || fail "typing after Escape did not reach the note: $(state text_head)"
xdotool key ctrl+x ctrl+s
wait_for file_holds "$notes/d.org" 'Z* Dee' || fail "C-x C-s did not save d.org"

# The linked files: F6 passes the sidebar, reaches them; Down, Enter opens a backlink.
xdotool key --delay 1 ctrl+x ctrl+f
prompt() { load_state; [[ "${reported[minibuffer_line]-}" == "Find file:"* ]]; }
wait_for prompt || fail "no Find file prompt: $(state minibuffer_line)"
xdotool key ctrl+a ctrl+k
xdotool type --delay 20 "~/notes/a.org"
xdotool key Return
wait_for doc_is a.org || fail "C-x C-f did not open a.org: $(state document)"
xdotool key ctrl+alt+shift+b
wait_for reports backlinks-pane || fail "ctrl+alt+shift+b did not show the linked files"
links_in() { load_state; [[ "${reported[backlinks]-}" == 2 && "${reported[outgoing_links]-}" == 1 ]]; }
wait_for links_in || fail "a.org's links: $(state backlinks) backlinks, $(state outgoing_links) outgoing"
xdotool key F6
wait_for keys_in sidebar || fail "F6 from the editor did not reach the sidebar first"
xdotool key F6
wait_for keys_in backlinks || fail "F6 again did not reach the linked files: '$(state panel_keys)'"
first=$(state backlinks_selected)
[[ -n "$first" ]] || fail "no linked file selected when the panel took the keys"
xdotool key Down
second() { load_state; [[ -n "${reported[backlinks_selected]-}" && "${reported[backlinks_selected]}" != "$first" ]]; }
wait_for second || fail "Down did not move in the linked files from $first"
shot backlinks-keys
picked=$(state backlinks_selected)
xdotool key Return
wait_for doc_is "${picked##*/}" || fail "Enter on $picked did not open it: $(state document)"
xdotool key shift+F6
wait_for keys_in sidebar || fail "Shift+F6 did not go back to the sidebar: '$(state panel_keys)'"
xdotool key shift+F6
wait_for has_state editor_focus editor || fail "Shift+F6 again did not reach the editor: $(state editor_focus)"

# The graph: F6 past the sidebar gives its filter field the keys; Escape
# clears the text typed there, and again goes back to the editor.
xdotool key ctrl+alt+shift+g
wait_for reports graph-pane || fail "ctrl+alt+shift+g did not show the graph"
xdotool key F6 F6
wait_for keys_in graph || fail "F6 twice did not reach the graph: '$(state panel_keys)'"
xdotool type --delay 30 bee
wait_for has_state graph_query bee || fail "the graph's filter did not take the typed text: '$(state graph_query)'"
xdotool key Escape
wait_for has_state graph_query "" || fail "Escape did not clear the graph's filter: '$(state graph_query)'"
keys_in graph || fail "the first Escape already left the graph"
xdotool key Escape
wait_for has_state editor_focus editor || fail "Escape in the empty graph filter did not go back to the editor: $(state editor_focus)"
echo "ok"
