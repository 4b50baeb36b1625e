# Shared by the end-to-end scripts of the quorvel program (sourced, not run),
# on top of demo_session.sh: a larger screen, a HOME holding notes/a.org and a
# state.json that names it, the program started with its test report.
#
#   start_quorvel PROGRAM [TEXT]
#                             starts it (a.org holding TEXT when given); waits until the report names a.org
#   quorvel_window            the program's X window id
#   titled NAME               the program's X window of that title
#   focus_window ID           raises the window and gives it the keyboard (there is no window manager)
#   focus_editor              gives the program's window the keyboard; waits until its editor has the keys
#   config FILE               the path of FILE in the configuration folder, $config_dir
#   darkest FILE X Y W H      the darkest gray (0 to 1) in that part of an image
#   inked FILE X Y W H        some pixel there is dark
#   shot NAME                 a screenshot $work/NAME.png (uncompressed), copied
#                             into $QUORVEL_E2E_SHOTS when that names a folder
#   click_reported KEY        a left click in the middle of the reported bounds of KEY
#   find_row NAME             the sidebar's first row of NAME in the state last loaded: its index in
#                             row_index, its bounds in row_bounds (empty while hidden); status 1 for none
#   choose_menu MENU ITEM [SUBITEM]
#                             chooses MENU ▸ ITEM (▸ SUBITEM) by keys, as a person does: F10 opens
#                             the first menu, Right goes on to MENU, Down to ITEM (Right into its
#                             submenu, Down to SUBITEM) and Enter runs it; fails when one is missing

XVFB_SCREEN=1280x900x24
source "$(dirname "${BASH_SOURCE[0]}")/demo_session.sh"

config_dir="$work/home/.config/quorvel"
config() { echo "$config_dir/$1"; }
darkest() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:minima]' info:; }
inked() { [[ "$(convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:minima < 0.5]' info:)" == 1 ]]; }
shot() { capture "$work/$1.png" && keep_shots "${QUORVEL_E2E_SHOTS:-}" "$work/$1.png"; }
find_row() {
  local i
  for ((i = 0; ; i++)); do
    [[ -v reported[sidebar_row.$i] ]] || return 1
    [[ "${reported[sidebar_row.$i]}" == "$1|"* ]] && break
  done
  row_index=$i
  row_bounds=${reported[sidebar_row.$i]#*|}
}

start_quorvel() {
  mkdir -p "$work/home/notes" "$work/home/.config/quorvel"
  if [[ $# -ge 2 ]]; then
    printf '%s' "$2" >"$work/home/notes/a.org"
  else
    printf '* Heading one\nSome text of a.org\n** TODO Second heading\n- an item\n' >"$work/home/notes/a.org"
  fi
  printf '{\n  "last_opened_file": "%s"\n}' "$work/home/notes/a.org" >"$config_dir/state.json"
  HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
  demo_pid=$!
  named() { load_state; [[ "${reported[document]-}" == "$work/home/notes/a.org" ]]; }
  wait_for named || fail "quorvel did not show a.org"
}

click_reported() {
  local wx wy bx by bw bh b
  IFS=, read -r wx wy _ _ <<<"$(state window)"
  b="$(state "$1")"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))" click 1
}

quorvel_window() { xdotool search --pid "$demo_pid" 2>/dev/null | head -1; }
titled() {
  local w
  for w in $(xdotool search --pid "$demo_pid" 2>/dev/null); do
    [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == "$1" ]] && echo "$w" && return 0
  done
  return 1
}
focus_window() { xdotool windowraise "$1"; xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
focus_editor() {
  focus_window "$(quorvel_window)"
  wait_for has_state editor_focus editor || fail "the editor does not have the keys: $(state editor_focus)"
}

# The open menu's selected row is reported as menu_selected; each key is
# followed by a wait until the report shows its effect.
menu_step() {
  local key=$1 field=$2 before
  before=$(state "$field")
  xdotool key "$key"
  changed() { load_state; [[ "${reported[$field]-}" != "$before" ]]; }
  wait_up_to 10 changed
}
menu_down_to() {
  local i
  for ((i = 0; i < 40; i++)); do
    [[ "$(state menu_selected)" == "$1" ]] && return 0
    menu_step Down menu_selected || return 1
  done
  return 1
}
choose_menu() {
  local i wx wy ww
  # The pointer rests on the bar's empty end, where it selects no row.
  IFS=, read -r wx wy ww _ <<<"$(state window)"
  xdotool mousemove "$((wx + ww - 4))" "$((wy + 4))"
  if [[ -z "$(state menu_open)" ]]; then
    xdotool key F10
    wait_for reports menu_open || return 1
  fi
  for ((i = 0; i < 12; i++)); do
    [[ "$(state menu_open)" == "$1" ]] && break
    menu_step Right menu_open || return 1
  done
  [[ "$(state menu_open)" == "$1" ]] || { echo "no menu $1" >&2; return 1; }
  menu_down_to "$2" || { echo "no item $2 in the $1 menu" >&2; return 1; }
  if [[ $# -ge 3 ]]; then
    menu_step Right menu_selected || return 1
    menu_down_to "$3" || { echo "no item $3 in $1 ▸ $2" >&2; return 1; }
  fi
  xdotool key Return
}
