#!/usr/bin/env bash
# The component gallery's buttons and date picker on a virtual X server: the
# primary button is drawn in its theme colour, a click on the picker's
# trigger opens the calendar under it, a click on the 14th closes it and the
# picker reports that date, and the trigger's pixels change to show it.
set -euo pipefail

XVFB_SCREEN=1024x768x24
source "$(dirname "$0")/demo_session.sh"
start_display
start_demo "$1" "component gallery" --window 1000x700 --section Buttons --section "Date picker"

pixel() { local p; p=$(convert "$1" -crop "1x1+$2+$3" -depth 8 -format '#%[hex:p{0,0}]' info:); p=${p,,}; echo "${p:0:7}"; }
mean() { convert "$1" -crop "$4x$5+$2+$3" -resize 1x1\! -format '%[fx:r] %[fx:g] %[fx:b]' info:; }
differs() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); d = 0;
  for (i = 1; i <= 3; i++) d += (x[i] - y[i]) ^ 2; exit !(d > 0.0004) }'; }

wait_for reports picker || fail "the date picker did not report"
IFS=, read -r bx by bw bh <<<"$(state primary_button)"
[[ "$bw" -gt 0 ]] || fail "the primary button is not laid out"
primary=$(state primary_colour)
primary_drawn() {
  capture "$work/buttons.png" || return 1
  [[ "$(pixel "$work/buttons.png" "$((bx + 3))" "$((by + bh / 2))")" == "$primary" ]]
}
wait_for primary_drawn || fail "the primary button's edge is $(pixel "$work/buttons.png" "$((bx + 3))" "$((by + bh / 2))"), not $primary"

# A link is underlined: below its letters one pixel row is inked across most of its width.
IFS=, read -r lx ly lw lh <<<"$(state link_button)"
[[ "$lw" -gt 0 ]] || fail "the link button is not laid out"
underline_row() {
  local top=$((ly + lh / 2)) best=0 n
  # The inked pixels of each row from the middle of the link to just below it, one row a line.
  while read -r n; do
    (( n > best )) && best=$n
  done < <(convert "$work/buttons.png" -crop "${lw}x$((lh + 4 - lh / 2))+${lx}+${top}" +repage -colorspace gray \
             -threshold 85% -negate -crop "${lw}x1" +repage -format '%[fx:round(mean*w)]\n' info:)
  (( best * 10 >= lw * 7 ))
}
underline_row || fail "the link button at $lx,$ly ${lw}x$lh shows no underline"

IFS=, read -r px py pw ph <<<"$(state picker)"
[[ "$pw" -gt 0 ]] || fail "the picker's trigger is not laid out"
capture "$work/before.png"
trigger_before=$(mean "$work/before.png" "$px" "$py" "$((pw / 2))" "$ph")
# Without a window manager the pointer gives the window the input.
xdotool mousemove "$((px + pw / 2))" "$((py + ph / 2))" click 1
wait_for has_state picker_open 1 || fail "the click on the trigger did not open the popup"
wait_for not has_state day14 none || fail "the open calendar shows no 14th"
pause 0.3  # the popup's entrance
IFS=, read -r dx dy dw dh <<<"$(state day14)"
(( dy >= py + ph )) || fail "the calendar is not under the trigger (day at $dy, trigger ends at $((py + ph)))"
capture "$work/open.png"
xdotool mousemove "$((dx + dw / 2))" "$((dy + dh / 2))" click 1
wait_for has_state picker_open 0 || fail "picking a day did not close the popup"
chosen=$(state date_chosen)
[[ "$chosen" =~ ^[0-9]{4}-[0-9]{2}-14$ ]] || fail "the picker reports $chosen, not a 14th"
has_state date_events 1 || fail "the pick was announced $(state date_events) times, not once"

trigger_changed() {
  capture "$work/after.png" && differs "$trigger_before" "$(mean "$work/after.png" "$px" "$py" "$((pw / 2))" "$ph")"
}
wait_for trigger_changed || fail "the trigger's pixels did not change after the pick"
keep_shots "${E2E_SHOTS:-}" "$work/open.png" "$work/after.png"
echo "ok $chosen"
