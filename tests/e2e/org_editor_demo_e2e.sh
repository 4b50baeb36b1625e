#!/usr/bin/env bash
# Starts the Org editor demo on a small note on its own virtual X server and
# works it through the keys: heading stars drawn in their highlight colour and
# body text not; a bold word typed, its markers hidden once the cursor leaves
# it; ctrl-c . opens the kit's date picker (its popup inked where it is
# reported), right and enter in its calendar put tomorrow's timestamp at the
# cursor; a right click opens the drawn menu and escape closes it; tab folds the first
# heading (its body rows leave the screen), alt-down moves the folded subtree
# below the next one, ctrl-c ctrl-t makes it a TODO; ctrl-x ctrl-s saves and
# the file holds exactly the expected bytes.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   org_editor_demo_e2e.sh ORG_EDITOR_DEMO
set -euo pipefail

source "$(dirname "$0")/demo_session.sh"
start_display
note="$work/note.org"
printf '* Tasks\nSome body text.\n** Second\nMore body.\n* Last\nend\n' >"$note"
start_demo "$1" "Org editor demo" "$note"

shot() { capture "$work/$1.png" && keep_shots "${QUORVEL_E2E_SHOTS:-}" "$work/$1.png"; }
# The hue of a colour, and the pixels of a hue (anti-aliased glyph pixels
# included) inside a rectangle of a screenshot.
hue_of() { convert xc:"$1" -format '%[fx:hue]' info:; }
count_hue() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx "abs(hue-$6)<0.04 && saturation>0.15 ? 1 : 0" \
    -format '%[fx:round(mean*w*h)]' info:
}
inked() { [[ "$(convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:minima < 0.6]' info:)" == 1 ]]; }
row() { IFS=, read -r x y <<<"$(state "line.$1")"; echo "$x $y"; }

lh=$(state line_height)
IFS=, read -r bx by bw bh <<<"$(state bounds)"
star=$(state first_colour)
[[ -n "$star" && "$star" != "$(state foreground)" ]] || fail "the heading's star has no colour of its own"
star_hue=$(hue_of "$star")
read -r x0 y0 < <(row 0)
read -r x1 y1 < <(row 1)
read -r x3 y3 < <(row 3)
read -r x5 y5 < <(row 5)

# Colours: the stars in their highlight colour, the body line in none of it but inked.
coloured() {
  shot start &&
    [[ "$(count_hue "$work/start.png" "$x0" "$y0" 8 "$lh" "$star_hue")" -gt 5 ]]
}
wait_for coloured || fail "the heading's star is not drawn in $star"
[[ "$(count_hue "$work/start.png" "$x1" "$y1" 300 "$lh" "$star_hue")" -eq 0 ]] || fail "body text in the heading colour"
inked "$work/start.png" "$x1" "$y1" 300 "$lh" || fail "no body text drawn"

# A bold word at the end of line 1 (a click there puts the caret at its end).
xdotool mousemove "$((bx + bw - 20))" "$((y1 + lh / 2))" click 1
at_end() { load_state; [[ "${reported[cursor]-}" == 23 ]]; }
wait_for at_end || fail "the click did not put the cursor at the end of line 1: $(state cursor)"
xdotool type --delay 40 " *bold*"
xdotool key Left Left
inside() { load_state; [[ "${reported[text]-}" == '* Tasks\nSome body text. *bold*\n'* && -z "${reported[hidden]-}" ]]; }
wait_for inside || fail "markers hidden with the cursor inside the bold word"
xdotool key Home
hidden() { load_state; [[ "${reported[cursor]-}" == 8 && "${reported[hidden]-}" == "24-25,29-30" ]]; }
wait_for hidden || fail "the bold markers are not hidden once the cursor left: $(state hidden)"

# A timestamp at the cursor: the picker opens on today with its calendar
# focused; right moves to tomorrow and enter commits that day.
stamp="<$(date -d tomorrow +%Y-%m-%d) $(LC_ALL=C date -d tomorrow +%a)>"
xdotool key ctrl+c period
picker() { load_state; has_state picker_open 1 && [[ -n "${reported[picker_popup]-}" ]]; }
wait_for picker || fail "ctrl-c . did not open the date picker"
pause 0.3  # the popup's entrance
IFS=, read -r px py pw ph <<<"$(state picker_popup)"
shot picker
inked "$work/picker.png" "$px" "$py" "$pw" "$ph" || fail "nothing drawn where the picker's popup is"
xdotool key Right Return
stamped() { load_state; has_state picker_open 0 && [[ "${reported[text]-}" == "* Tasks\\n${stamp}Some body text. *bold*\\n"* ]]; }
wait_for stamped || fail "the picker did not insert $stamp at the cursor: $(state text)"
wait_for not reports picker_popup || fail "the picker's popup stays after the pick"

# A right click on the body opens the drawn menu at the pointer; escape closes it.
xdotool mousemove "$((x1 + 40))" "$((y1 + lh / 2))" click 3
menu() { load_state; [[ -n "${reported[menu]-}" ]]; }
wait_for menu || fail "a right click did not open the context menu"
IFS=, read -r mx my mw mh <<<"$(state menu)"
(( mx >= x1 + 30 && mx <= x1 + 50 )) || fail "the menu is not at the pointer: $(state menu)"
shot menu
inked "$work/menu.png" "$mx" "$my" "$mw" "$mh" || fail "nothing drawn where the menu is"
xdotool key Escape
wait_for not reports menu || fail "escape did not close the menu"

# Tab on the first heading folds it: its body rows leave the screen.
xdotool key Up Home
wait_for has_state cursor 0 || fail "the cursor did not reach the heading: $(state cursor)"
xdotool key Tab
folded() { load_state; [[ -z "${reported[line.1]-}" && -z "${reported[line.3]-}" && -n "${reported[line.4]-}" ]]; }
wait_for folded || fail "tab did not fold the heading"
rows_gone() { shot folded && ! inked "$work/folded.png" "$x3" "$y3" 300 "$((y5 + lh - y3))"; }
wait_for rows_gone || fail "the folded body is still drawn"
inked "$work/folded.png" "$x0" "$y0" 300 "$lh" || fail "the folded heading is not drawn"

# Alt-down moves the folded subtree below the next one; it stays folded.
xdotool key alt+Down
moved() { load_state; [[ "${reported[text]-}" == '* Last\nend\n* Tasks\n'* && -n "${reported[line.2]-}" && -z "${reported[line.3]-}" ]]; }
wait_for moved || fail "alt-down did not move the folded subtree: $(state text)"

# Ctrl-c ctrl-t cycles the moved heading to TODO.
xdotool key ctrl+c ctrl+t
todo() { load_state; [[ "${reported[text]-}" == '* Last\nend\n* TODO Tasks\n'* ]]; }
wait_for todo || fail "ctrl-c ctrl-t did not make the heading a TODO: $(state text)"
shot done

# Saved: exactly these bytes.
xdotool key ctrl+x ctrl+s
wait_for has_state save ok || fail "ctrl-x ctrl-s did not save: $(state save)"
wait_for has_state dirty 0 || fail "still dirty after the save"
expected="$work/expected.org"
printf '* Last\nend\n* TODO Tasks\n%sSome body text. *bold*\n** Second\nMore body.\n' "$stamp" >"$expected"
cmp -s "$note" "$expected" || fail "the saved file differs: $(od -c "$note" | head -20)"
echo "ok"
