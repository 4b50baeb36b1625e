#!/usr/bin/env bash
# Opens quorvel's three auxiliary windows on a note with two top-level
# headings: the header's Present button opens the pop-out (a second window of
# 800 × 600 with the first slide drawn); the right arrow key shows the second
# slide, which goes on below the window: three dots under a fade show it (the
# first, short slide has none) until the wheel scrolls it to its end; Quorvel ▸ About Quorvel opens the about window with its icon drawn
# and Ok closes it; Quorvel ▸ Share Feedback… opens the feedback window and
# Cancel closes it. By keys: the about window chosen from the menu and
# Escape closes it; Escape closes the pop-out; ctrl+alt+comma opens the
# settings window and Escape closes it.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_windows_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
long_slide=$'* Second slide\nClosing words\n'
for i in $(seq 1 60); do long_slide+="Closing line $i"$'\n\n'; done
start_quorvel "$1" $'#+TITLE: Talk\n\n* First slide\nOpening words of the talk\n'"$long_slide"

IFS=, read -r wx wy ww wh <<<"$(state window)"
# click KEY [X Y]: a left click in the middle of the reported bounds of KEY,
# which lie in a window at X, Y on the screen (the main window by default).
click() {
  local b ox="${2:-$wx}" oy="${3:-$wy}"
  b="$(state "$1")"
  [[ -n "$b" ]] || return 1
  IFS=, read -r bx by bw bh <<<"$b"
  xdotool mousemove "$((ox + bx + bw / 2))" "$((oy + by + bh / 2))" click 1
}
# crop FILE X Y W H OUT: that part of a screenshot.
crop() { convert "$1" -crop "$4x$5+$2+$3" +repage "$6"; }
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"
[[ "$(state windows)" == 1 ]] || fail "more than the main window at start"

# The header's Present button opens the pop-out.
click preview-popout || fail "no Present button in the header"
popout_open() {
  load_state
  [[ "${reported[windows]-}" == 2 && "${reported[popout_title]-}" == Preview && -n "${reported[popout.slide-area]-}" ]]
}
wait_for popout_open || fail "the Present button did not open the pop-out"
IFS=, read -r px py pw ph <<<"$(state popout_window)"
[[ "$pw" == 800 && "$ph" == 600 ]] || fail "the pop-out is ${pw}x${ph}, not 800x600"
IFS=, read -r sx sy sw sh <<<"$(state popout.slide-area)"
# slide_drawn NAME: a screenshot NAME with ink in the slide area (the slide's text).
slide_drawn() { shot "$1" && inked "$work/$1.png" "$((px + sx))" "$((py + sy))" "$sw" "$sh"; }
wait_for slide_drawn slide1 || fail "no slide drawn in the pop-out"
[[ "$(state slide_index)" == 0 && "$(state slide_count)" == 2 ]] || fail "not on the first of two slides"
pause 0.5  # the first slide's fade-in ends
shot slide1
# dotted FILE: the three dots at the bottom edge of the slide are drawn in FILE
# (they lie below the fade, where the background is plain).
IFS=, read -r mx my mw mh <<<"$(state popout.slide-more)"
dotted() {
  [[ "$(convert "$1" -crop "34x6+$((px + mx + mw / 2 - 17))+$((py + my + mh - 16))" +repage -colorspace gray \
    -format '%[fx:minima < 0.8]' info:)" == 1 ]]
}
! dotted "$work/slide1.png" || fail "the first slide fits, yet the pop-out shows that it goes on"
crop "$work/slide1.png" "$((px + sx))" "$((py + sy))" "$sw" "$sh" "$work/area1.png"

# The right arrow key shows the second slide.
popout_id=$(titled Preview || true)
[[ -n "$popout_id" ]] || fail "no X window titled Preview"
focus_window "$popout_id"
xdotool key Right
second() { load_state; [[ "${reported[slide_index]-}" == 1 ]]; }
wait_for second || fail "the right arrow key did not show the second slide"
# changed: the slide area of a fresh screenshot differs from the first slide's.
changed() {
  shot slide2 && crop "$work/slide2.png" "$((px + sx))" "$((py + sy))" "$sw" "$sh" "$work/area2.png" &&
    [[ "$(compare -metric AE "$work/area1.png" "$work/area2.png" null: 2>&1 || true)" != 0 ]] &&
    inked "$work/slide2.png" "$((px + sx))" "$((py + sy))" "$sw" "$sh"
}
wait_for changed || fail "the slide area did not change to the second slide"
long_shown() { shot slide2 && dotted "$work/slide2.png"; }
wait_for long_shown || fail "the second slide goes on below the window, yet no dots show it"
# The wheel scrolls the slide to its end, where the dots go.
xdotool mousemove "$((px + sx + sw / 2))" "$((py + sy + sh / 2))" click --repeat 150 --delay 5 5
at_end() { shot slide2end && ! dotted "$work/slide2end.png"; }
wait_for at_end || fail "scrolled to its end, the second slide still shows that it goes on"
# Right on the last slide changes nothing.
xdotool key Right
pause 0.3
[[ "$(state slide_index)" == 1 && "$(state windows)" == 2 ]] || fail "right on the last slide changed something"

# choose TITLE LABEL: the item LABEL of the menu TITLE, with the mouse. The
# pointer rests on the row before the press, and a press the fresh menu did not
# take (it is still open) is given again, after a wait at least as long as a press once had.
choose() {
  menu_open() { load_state; [[ "${reported[menu_open]-}" == "$1" && -n "${reported[menu_row.$2]-}" ]]; }
  menu_closed() { load_state; [[ -z "${reported[menu_open]-}" ]]; }
  click "menu.$1" || fail "no $1 menu"
  wait_for menu_open "$1" "$2" || fail "the $1 menu did not open"
  local b
  IFS=, read -r bx by bw bh <<<"$(state "menu_row.$2")"
  xdotool mousemove "$((wx + bx + bw / 2))" "$((wy + by + bh / 2))"
  pause 0.2
  for _ in 1 2 3; do
    xdotool click 1
    wait_up_to 10 menu_closed && return 0
  done
  fail "item $2 of the $1 menu was not taken"
}
# opened_by_menu LABEL PREFIX TITLE SIZE KEY: the item LABEL of the Quorvel menu
# opens the window the report names PREFIX, titled TITLE, of SIZE (WxH), with
# KEY drawn in it; its origin is left in ox, oy.
opened_by_menu() {
  focus_window "$wid"
  choose Quorvel "$1"
  window_open() { load_state; [[ "${reported[windows]-}" == 3 && "${reported[$2_title]-}" == "$3" && -n "${reported[$2.$4]-}" ]]; }
  wait_for window_open "$1" "$2" "$3" "$5" || fail "Quorvel menu item $1 did not open the $2 window"
  IFS=, read -r ox oy ow oh <<<"$(state "$2_window")"
  [[ "${ow}x${oh}" == "$4" ]] || fail "the $2 window is ${ow}x${oh}, not $4"
  local id
  id=$(titled "$3" || true)
  [[ -n "$id" ]] && focus_window "$id"
}
# closed_by PREFIX KEY: a click on KEY in that window closes it.
closed_by() {
  window_closed() { load_state; [[ "${reported[windows]-}" == 2 && -z "${reported[$1_window]-}" ]]; }
  click "$1.$2" "$ox" "$oy" || fail "no $2 in the $1 window"
  wait_for window_closed "$1" || fail "$2 did not close the $1 window"
}

# Quorvel ▸ About Quorvel opens the about window with its icon; Ok closes it.
opened_by_menu "About Quorvel" about "About Quorvel" 300x220 about-icon
IFS=, read -r ix iy iw ih <<<"$(state about.about-icon)"
[[ "$iw" == 64 && "$ih" == 64 ]] || fail "the icon is ${iw}x${ih}, not 64x64"
icon_drawn() { shot about && inked "$work/about.png" "$((ox + ix))" "$((oy + iy))" "$iw" "$ih"; }
wait_for icon_drawn || fail "no icon drawn in the about window"
closed_by about ok

# Quorvel ▸ Share Feedback… opens the feedback window; Cancel closes it.
opened_by_menu "Share Feedback…" feedback "Share Feedback" 440x400 send
feedback_drawn() { shot feedback && inked "$work/feedback.png" "$ox" "$oy" "$ow" 80; }
wait_for feedback_drawn || fail "no title drawn in the feedback window"
closed_by feedback cancel

# By keys alone: Quorvel ▸ About Quorvel from the menu, Escape closes it; Escape
# closes the pop-out too.
focus_window "$wid"
choose_menu Quorvel "About Quorvel" || fail "no Quorvel ▸ About Quorvel from the keys"
about_open() { load_state; [[ "${reported[windows]-}" == 3 && -n "${reported[about_window]-}" ]]; }
wait_for about_open || fail "Quorvel ▸ About Quorvel by keys opened no about window"
about_id=$(titled "About Quorvel" || true)
[[ -n "$about_id" ]] && focus_window "$about_id"
xdotool key Escape
about_gone() { load_state; [[ "${reported[windows]-}" == 2 && -z "${reported[about_window]-}" ]]; }
wait_for about_gone || fail "Escape did not close the about window"
focus_window "$popout_id"
xdotool key Escape
popout_gone() { load_state; [[ "${reported[windows]-}" == 1 && -z "${reported[popout_window]-}" ]]; }
wait_for popout_gone || fail "Escape did not close the pop-out"
focus_window "$wid"
xdotool key ctrl+alt+comma
settings_open() { load_state; [[ "${reported[windows]-}" == 2 && -n "${reported[settings.app-settings]-}" ]]; }
wait_for settings_open || fail "ctrl+alt+comma did not open the settings window"
settings_id=$(titled Settings || true)
[[ -n "$settings_id" ]] && focus_window "$settings_id"
xdotool key Escape
settings_gone() { load_state; [[ "${reported[windows]-}" == 1 && -z "${reported[settings_window]-}" ]]; }
wait_for settings_gone || fail "Escape did not close the settings window"
shot done
echo "ok"
