#!/usr/bin/env bash
# The live preview of quorvel on a long note and a short one, as a reader
# sees it: ctrl+alt+shift+p shows the preview of a 1 MiB note; ten characters
# typed 50 ms apart with it hidden end with the preview showing the last text; the preview
# scrolled down, a click on the short note in the sidebar shows that note at
# once, at its top, while its formulas are still being rendered; a "$$" inside
# verbatim there opens no formula (no red error block, the example block and
# the chapter after it keep their text), and its formula is drawn once ready.
# Its example block is in the mono font from its first showing.
# A third note shows an image of 120 × 80 pixels at that size; in its preview
# Page Down, End and Home scroll the preview (not the hidden editor), its
# scrollbar drags, a click on a footnote scrolls to the note's text, and a
# click on the internal link there back up to its heading. A drag over its
# paragraphs selects them (drawn, copied with Ctrl+Alt+c, the hidden editor's
# cursor kept) and the page keys still scroll the preview after it; a letter
# typed then leaves the note as it was. With animations or without (turned
# off by a key of the user's keymap, also while the preview shows) the
# preview takes the keys from the hidden editor, and ctrl+alt+shift+p still turns
# it off; letters, BackSpace and Return typed over it change nothing, Space
# pages it, and the switch to another note writes nothing. The media note's preview scrolled to its end, a click on
# the long note keeps the media note in view until the long note's preview is
# ready (the pane is never blank), and the long note appears at its top. A
# click on a note of one 20,000-line source block and a 3,000-row table,
# followed at once by a click on another note, opens that other note (no
# click lost) with the last preview kept in view meanwhile; the huge note then
# shows from its top. A note of every construct shows its TODO keyword, no
# title keyword behind its byte-order mark, no inline task END heading, dollar
# amounts as text, a radio target in verbatim as text, the words of an
# untagged item before its sub-list in a description list, and a damaged picture
# as a link with its name; the theme switched
# there redraws its planning icon and formula in the new text colour with no
# edit. In the
# pop-out, on the short note's second slide (its COMMENT heading is no slide), a drag over the heading selects
# and copies that heading, not the first slide's faded out under it, and a
# drag on past the slide's end copies nothing of the first slide.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_preview_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$notes" "$config_dir"
# The short note: a table formula in verbatim holding "$$", an example block
# with characters that would be scripts, a later chapter and a formula.
cat >"$notes/a.org" <<'EOF'
* Remote references
For example =@3 = 2 * remote(FOO, @1$$#)= computes the sum.

#+begin_example
a_b and c^d stay as they are
iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii
#+end_example

* COMMENT Draft slide
Not for the audience.
* Next chapter
The energy \(E = m c^{2}\) of a body, and the closing $$ of nothing.
EOF
# The long note: 1 MiB of the note generator's sections, with drawers and
# tags, emphasis and links, checkbox lists, tables, source blocks, formulas.
python3 "$(dirname "$0")/../support/make-note.py" "$notes/long.org" 1048576
# The third note: an image of known size, a footnote, pages of text.
convert -size 120x80 xc:'#ff8000' "$notes/orange.png"
{
  printf '* Media\n[[file:orange.png]]\n\nA note[fn:1] to follow.\n\n'
  for ((i = 0; i < 80; i++)); do printf 'Filler paragraph %d of the media note.\n\n' "$i"; done
  printf '[fn:1] [[*Media][Back to the picture at the top of the media note]]\n'
} >"$notes/media.org"
# The huge note: one source block of 20,000 lines and a table of 3,000 rows.
{
  printf '* Huge\nBefore the block.\n\n#+begin_src python\n'
  for ((i = 0; i < 20000; i++)); do printf 'value_%d = compute(%d)  # a comment\n' "$i" "$i"; done
  printf '#+end_src\n\n| Name | Value |\n|------+-------|\n'
  for ((i = 0; i < 3000; i++)); do printf '| row %d | %d |\n' "$i" "$((i * 7))"; done
  printf '\nAfter the table.\n'
} >"$notes/huge.org"
# The note of constructs once lost or invented by the preview.
{
  printf '\xEF\xBB\xBF#+TITLE: Constructs\n* TODO Write it\nSCHEDULED: <2024-03-04 Mon>\n'
  printf 'Energy $E = m c^2$ and a price: it costs $5 and $10 today.\n\n'
  printf '1. [ ] first step\n2. [X] second step\n\n'
  printf 'Write =<<<target>>>= to make one; the target stays a word.\n\n'
  printf -- '- term :: its meaning\n- words of an untagged item\n  - its sub item\n\n'
  printf '*************** TODO Call back\ninside the task\n*************** END\nafter the task\n\n'
  printf '#+begin_src rust\nfn main() { let answer = 42; }\n#+end_src\n\n[[file:cut.png]]\n'
} >"$notes/struct.org"
printf 'not a picture' >"$notes/cut.png"
printf '{\n  "default_save_directory": "%s"\n}' "$notes" >"$(config settings.json)"
printf '[{"bindings": {"ctrl-alt-shift-a": "ToggleAnimations"}}]\n' >"$(config keymap.json)"
printf '{\n  "last_opened_file": "%s",\n  "favorite_folders": ["%s"]\n}' "$notes/long.org" "$notes" \
  >"$(config state.json)"
HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$1" >"$work/demo.log" 2>&1 &
demo_pid=$!
opened() { load_state; [[ "${reported[document]-}" == "$1" ]]; }
wait_for opened "$notes/long.org" || fail "quorvel did not show long.org"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
focus_window "$wid"
IFS=, read -r wx wy ww wh <<<"$(state window)"

# The preview shows the editor's text, its parse applied.
synced() { load_state; [[ "${reported[preview_synced]-}" == 1 && "${reported[preview_current]-}" == 1 ]]; }
xdotool key ctrl+alt+shift+p
wait_for synced || fail "the preview did not show long.org"

# A burst of typing in the editor, the preview hidden meanwhile (shown, it
# has the keys): shown again, the preview has the last text, not the first keys.
xdotool key ctrl+alt+shift+p
wait_for has_state editor_focused 1 || fail "hiding the preview did not give the editor the keys"
for c in q w e r t y u i o p; do
  xdotool type --delay 0 "$c"
  pause 0.05
done
xdotool key ctrl+alt+shift+p
typed() { load_state; [[ "${reported[text_head]-}" == "qwertyuiop#+title: Generated note" ]] && synced; }
wait_up_to 20 typed || fail "the preview did not follow the typing"
# Nothing typed later: it stays with the text.
pause 0.5
synced || fail "the preview left the last text"

# Scrolled down, then the short note from the sidebar.
IFS=, read -r px py pw ph <<<"$(state preview-pane)"
xdotool mousemove "$((wx + px + pw / 2))" "$((wy + py + ph / 2))"
for ((i = 0; i < 8; i++)); do xdotool click 5; done
scrolled() { load_state; [[ "${reported[preview_scroll]-0}" -gt 0 ]]; }
wait_for scrolled || fail "the wheel did not scroll the preview"
xdotool key ctrl+alt+1
row() {
  local i
  load_state
  for ((i = 0; ; i++)); do
    [[ -v reported[sidebar_row.$i] ]] || return 1
    [[ "${reported[sidebar_row.$i]}" == "$1|"* ]] && echo "${reported[sidebar_row.$i]#*|}" && return 0
  done
}
slid_open() {
  local slide pane
  load_state
  IFS=, read -r _ _ slide _ <<<"${reported[sidebar-slide]-}"
  IFS=, read -r _ _ pane _ <<<"${reported[sidebar-pane]-}"
  [[ -n "$slide" && "$slide" == "$((pane + 1))" ]] && row a.org >/dev/null
}
wait_for slid_open || fail "the sidebar shows no a.org"
IFS=, read -r rx ry rw rh <<<"$(row a.org)"
xdotool mousemove --sync "$((wx + rx + rw / 2))" "$((wy + ry + rh / 2))" click 1

wait_for opened "$notes/a.org" || fail "the click did not open a.org"
shown() { synced && [[ "${reported[preview_scroll]-}" == 0 ]]; }
# At once: a short note's conversion takes milliseconds, its formulas longer.
wait_up_to 10 shown || fail "the preview did not show a.org at its top: scroll $(state preview_scroll)"

# No red error block anywhere in the preview, and the later chapter is drawn.
# The report can be a frame ahead of the screen (read after the frame, it may
# see the conversion that the next one draws), which a slow build keeps up for
# a while: checked on the first screenshot of the short note, whose preview
# leaves the bottom of the pane empty where the long note's fills it. A pane
# not drawn yet is empty too: the screenshot waited for shows the heading.
IFS=, read -r px py pw ph <<<"$(state preview-pane)"
short_on_screen() {
  shot short && ! inked "$work/short.png" "$((wx + px))" "$((wy + py + ph - 150))" "$pw" 140 &&
    inked "$work/short.png" "$((wx + px))" "$((wy + py + 40))" "$pw" 80
}
wait_for short_on_screen || fail "the screen does not show the short note's preview"
error_share() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz 6% -fill black -opaque '#3d1f1f' -fill white +opaque black \
    -format '%[fx:1-mean]' info:
}
[[ "$(error_share "$work/short.png" "$((wx + px))" "$((wy + py))" "$pw" "$ph")" == 0 ]] ||
  fail "the preview shows an error block"
inked "$work/short.png" "$((wx + px))" "$((wy + py + 40))" "$pw" 80 || fail "no heading at the top of the preview"
# The example block in the mono font from its first showing: its second line,
# 32 "i"s, is as wide as 32 of any letter, some 300 pixels (the text's font:
# under half). The block is the largest area of its background colour.
block=$(convert "$work/short.png" -crop "${pw}x${ph}+$((wx + px))+$((wy + py))" +repage -fuzz 1% \
  -fill black -opaque '#ebebec' -fill white +opaque black -define connected-components:verbose=true \
  -connected-components 8 null: | awk '$NF ~ /(gray|srgb)\(0/ && $4 > most { most = $4; box = $2 } END { print box }')
[[ "$block" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no example block in the preview: $block"
ink=$(convert "$work/short.png" -crop "$((BASH_REMATCH[1] - 8))x$((BASH_REMATCH[2] / 2 - 4))+$((wx + px + BASH_REMATCH[3] + 4))+$((wy + py + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))" \
  +repage -fuzz 20% -trim -format '%w' info:)
((ink > 250)) || fail "the example block is not in the mono font: its second line is $ink pixels wide (block $block)"
# The formula: rendered once its round ends (the machine may be busy).
wait_up_to 60 has_state preview_formulas_pending 0 || fail "the formula was never rendered"

# The image at its natural size.
IFS=, read -r rx ry rw rh <<<"$(row media.org)"
xdotool mousemove --sync "$((wx + rx + rw / 2))" "$((wy + ry + rh / 2))" click 1
wait_for opened "$notes/media.org" || fail "the click did not open media.org"
wait_up_to 10 shown || fail "the preview did not show media.org at its top"
IFS=, read -r px py pw ph <<<"$(state preview-pane)"
# Of one colour: its bounding box in the preview.
extent() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz "$7" -fill black -opaque "$6" -fill white +opaque black \
    -format '%@' info:
}
# Within a pixel: an edge at a fractional place is a blend.
image_shown() {
  shot media
  [[ "$(extent "$work/media.png" "$((wx + px))" "$((wy + py))" "$pw" "$ph" '#ff8000' 3%)" =~ ^([0-9]+)x([0-9]+)\+ ]] &&
    ((BASH_REMATCH[1] >= 119 && BASH_REMATCH[1] <= 121 && BASH_REMATCH[2] >= 79 && BASH_REMATCH[2] <= 81))
}
wait_for image_shown || fail "the image is not shown at 120x80: $(extent "$work/media.png" "$((wx + px))" \
  "$((wy + py))" "$pw" "$ph" '#ff8000' 3%)"

# The page keys move the preview; the hidden editor's cursor stays where it was.
cursor=$(state cursor)
at_scroll() { load_state; "$@" "${reported[preview_scroll]-0}"; }
above() { (($2 > $1)); }
is() { (($2 == $1)); }
xdotool key Next
wait_for at_scroll above 0 || fail "Page Down did not scroll the preview"
xdotool key End
wait_for at_scroll above 1000 || fail "End did not scroll the preview to its end: $(state preview_scroll)"
xdotool key Home
wait_for at_scroll is 0 || fail "Home did not scroll the preview to its top: $(state preview_scroll)"
[[ "$(state cursor)" == "$cursor" ]] || fail "the page keys moved the hidden editor's cursor: $(state cursor)"

# The scrollbar's thumb, at the top of the right edge of the list (inset a little), drags.
IFS=, read -r vx vy vw vh <<<"$(state preview_viewport)"
xdotool mousemove --sync "$((wx + vx + vw - 7))" "$((wy + vy + 8))"
pause 0.3
xdotool mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove "$((wx + vx + vw - 7))" "$((wy + vy + 8 + step * vh / 8))"
  pause 0.1
done
xdotool mouseup 1
wait_for at_scroll above 0 || fail "dragging the scrollbar did not scroll the preview"
xdotool key Home
wait_for at_scroll is 0 || fail "Home did not bring the preview back to its top"

# The footnote's reference, the one link in view (a few characters of the
# link colour, once the frame at the top is on screen): a click scrolls to its text.
link=""
link_in_view() {
  shot media_top
  link=$(extent "$work/media_top.png" "$((wx + px))" "$((wy + py))" "$pw" "$ph" '#5c78e2' 12%)
  [[ "$link" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] &&
    ((BASH_REMATCH[1] < 60 && BASH_REMATCH[2] < 40 && BASH_REMATCH[4] < ph / 2))
}
wait_for link_in_view || fail "no footnote link in view: $link"
xdotool mousemove --sync "$((wx + px + BASH_REMATCH[3] + BASH_REMATCH[1] / 2))" \
  "$((wy + py + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))" click 1
wait_for at_scroll above 1000 || fail "the footnote click did not scroll to the note's text: $(state preview_scroll)"

# The note's text is an internal link to the heading at the top (the longest
# of the links in view, followed by the way back): a click scrolls up to it.
# The jump puts the footnote's text at the top, and a frame later (several,
# in a slow build) the list takes it down to where its end meets the bottom:
# the link is clicked once two screenshots in a row show it in one place.
seen=""
link_at_end() {
  local was=$seen
  shot media_end
  link=$(extent "$work/media_end.png" "$((wx + px))" "$((wy + py))" "$pw" "$ph" '#5c78e2' 12%)
  seen=$link
  [[ "$link" == "$was" && "$link" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] &&
    ((BASH_REMATCH[1] > 200 && BASH_REMATCH[2] < 40))
}
wait_for link_at_end || fail "no internal link in view at the note's end: $link"
xdotool mousemove --sync "$((wx + px + BASH_REMATCH[3] + BASH_REMATCH[1] / 3))" \
  "$((wy + py + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))" click 1
wait_for at_scroll is 0 || fail "the internal link did not scroll to its heading: $(state preview_scroll)"

# A drag from the left edge down over filler paragraphs selects them in the
# preview: the selection is drawn, Ctrl+Alt+c puts the whole paragraphs on the
# clipboard, and the hidden editor's cursor stays. The page keys then still
# scroll the preview, which took the keys with the press.
selection_colour='#d4daf4'
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }
IFS=, read -r vx vy vw vh <<<"$(state preview_viewport)"
cursor=$(state cursor)
top=$((wy + vy + vh / 2))
xdotool mousemove --sync "$((wx + vx + 1))" "$top"
pause 0.3
xdotool mousedown 1
for step in 1 2 3; do
  xdotool mousemove "$((wx + vx + step * 100))" "$((top + step * 30))"
  pause 0.1
done
xdotool mousemove "$((wx + vx + vw - 40))" "$((top + 90))"
pause 0.1
xdotool mouseup 1
drawn=""
selection_drawn() {
  shot selected
  drawn=$(extent "$work/selected.png" "$((wx + vx))" "$((top - 20))" "$vw" 140 "$selection_colour" 2%)
  [[ "$drawn" =~ ^([0-9]+)x([0-9]+)\+ ]] && ((BASH_REMATCH[1] > 200 && BASH_REMATCH[2] > 60))
}
wait_for selection_drawn || fail "no selection drawn over the dragged paragraphs: $drawn"
[[ "$(state cursor)" == "$cursor" ]] || fail "the drag moved the hidden editor's cursor: $(state cursor)"
xdotool key ctrl+alt+c
paragraphs=$'^Filler paragraph [0-9]+ of the media note\\.(\nFiller paragraph [0-9]+ of the media note\\.)+$'
copied() { [[ "$(clipboard)" =~ $paragraphs ]]; }
wait_for copied || fail "the clipboard holds '$(clipboard)', not the dragged paragraphs"
xdotool key Next
wait_for at_scroll above 0 || fail "Page Down did not scroll the preview after the drag"
xdotool key Home
wait_for at_scroll is 0 || fail "Home did not scroll the preview back after the drag"
# The keys went to the preview with the press: a letter typed now goes
# nowhere, rather than into the hidden editor.
note_text=$(state text)
[[ "$note_text" == "* Media"* ]] || fail "the report holds no text of the media note"
xdotool type --delay 50 Q
pause 0.5
[[ "$(state text)" == "$note_text" ]] || fail "a letter typed in the preview changed the note"

# Without animations the editor is not drawn under the preview: the preview
# takes the keys, and its toggle still turns it off.
preview_off() { load_state; [[ -z "${reported[preview-pane]-}" && "${reported[editor_focused]-}" == 1 ]]; }
preview_keys() { load_state; [[ -n "${reported[preview-pane]-}" && "${reported[preview_focused]-}" == 1 ]]; }
xdotool key ctrl+alt+shift+p
wait_for preview_off || fail "ctrl+alt+shift+p did not turn the preview off"
xdotool key ctrl+alt+shift+a
xdotool key ctrl+alt+shift+p
wait_for preview_keys || fail "without animations the preview did not take the keys"
wait_up_to 10 synced || fail "without animations the preview stayed blank"
xdotool key ctrl+alt+shift+p
wait_for preview_off || fail "without animations ctrl+alt+shift+p did not turn the preview off"
# With animations the editor stays under the preview, faded out, and the
# preview has the keys as well; turned off while the preview shows, the editor
# leaves from under it.
xdotool key ctrl+alt+shift+a
xdotool key ctrl+alt+shift+p
wait_for preview_keys || fail "with animations the hidden editor kept the keys"
xdotool key ctrl+alt+shift+a
wait_for preview_keys || fail "animations turned off left the keys with the hidden editor"
xdotool key ctrl+alt+shift+p
wait_for preview_off || fail "after animations were turned off ctrl+alt+shift+p did not turn the preview off"
xdotool key ctrl+alt+shift+a
xdotool key ctrl+alt+shift+p
wait_for synced || fail "the preview of the media note did not come back"

# Keys typed over the preview go to it: letters, BackSpace and Return change
# nothing, two Spaces page it down; the note stays as saved, on disk too
# after the switch below.
media_saved=$(cat "$notes/media.org")
xdotool key Home
wait_for at_scroll is 0 || fail "Home did not scroll the media note's preview to its top"
xdotool type --delay 50 hello
xdotool key BackSpace Return space
wait_for at_scroll above 0 || fail "Space did not page the preview down"
xdotool key space
pause 0.5
[[ "$(state text)" == "$note_text" && "$(state dirty)" == 0 ]] || fail "keys typed over the preview changed the note: $(state text)"
shot typed_over_preview

# Scrolled to the media note's end, then the long note from the sidebar: no
# report, while the long note is open, has the media note's preview, and the
# long note shows at its top.
xdotool key End
wait_for at_scroll above 1000 || fail "End did not scroll the media note's preview"
IFS=, read -r rx ry rw rh <<<"$(row long.org)"
wrong=""
switch_start=${EPOCHREALTIME//[!0-9]/}
switched() {
  load_state
  if [[ "${reported[document]-}" == "$notes/long.org" ]]; then
    case "${reported[preview_document]-}" in
      "") wrong="the preview went blank while the long note converted" ;;
      "$notes/long.org")
        [[ "${reported[preview_scroll]-}" == 0 ]] || wrong="the long note shows scrolled to ${reported[preview_scroll]-}" ;;
      "$notes/media.org") ;;
      *) wrong="the preview showed ${reported[preview_document]} while the long note converted" ;;
    esac
  fi
  [[ -n "$wrong" ]] && return 0
  [[ "${reported[document]-}" == "$notes/long.org" && "${reported[preview_document]-}" == "$notes/long.org" ]] && synced
}
xdotool mousemove --sync "$((wx + rx + rw / 2))" "$((wy + ry + rh / 2))" click 1
wait_up_to 30 switched || fail "the preview did not show the long note"
[[ -z "$wrong" ]] || fail "$wrong"
[[ "$(cat "$notes/media.org")" == "$media_saved" ]] || fail "the switch saved keys typed over the preview into media.org"
echo "the long note's preview shown $(((${EPOCHREALTIME//[!0-9]/} - switch_start) / 1000)) ms after the click" >&2
long_on_screen() { shot long_top && inked "$work/long_top.png" "$((wx + vx))" "$((wy + vy))" "$vw" 80; }
wait_for long_on_screen || fail "the long note's preview shows no heading at its top"

# The huge note clicked, and at once another note: that click is not lost,
# and the pane is never blank meanwhile.
IFS=, read -r hx_ hy_ hw_ hh_ <<<"$(row huge.org)"
IFS=, read -r sx_ sy_ sw_ sh_ <<<"$(row struct.org)"
xdotool mousemove --sync "$((wx + hx_ + hw_ / 2))" "$((wy + hy_ + hh_ / 2))" click 1
pause 0.3
xdotool mousemove --sync "$((wx + sx_ + sw_ / 2))" "$((wy + sy_ + sh_ / 2))" click 1
blank=""
struct_shown() {
  load_state
  [[ -n "${reported[preview_document]-}" ]] || blank=1
  [[ "${reported[document]-}" == "$notes/struct.org" && "${reported[preview_document]-}" == "$notes/struct.org" ]] && synced
}
wait_up_to 60 struct_shown || fail "the click after the huge note's was lost: $(state document)"
[[ -z "$blank" ]] || fail "the preview went blank while the huge note converted"

# The constructs, as the preview lists them.
preview_text=$(state preview_text)
for want in "TODO Write it" "it costs \$5 and \$10 today." "<<<target>>>" "inside the task" "after the task" \
  "cut.png" "words of an untagged item" "its sub item"; do
  [[ "$preview_text" == *"$want"* ]] || fail "the preview lacks '$want': $preview_text"
done
for unwanted in "TITLE" $'\xEF\xBB\xBF' " | END | "; do
  [[ "$preview_text" != *"$unwanted"* ]] || fail "the preview shows '$unwanted': $preview_text"
done
shot constructs

# The theme switched: the planning icon and the formula are drawn again in the
# new text colour, with no edit.
icons="$work/home/.cache/quorvel/icons"
icons_before=$(ls "$icons" 2>/dev/null | grep -c calendar-clock || true)
mode=$(state theme_mode)
xdotool key ctrl+alt+shift+t
recoloured() {
  load_state
  [[ "${reported[theme_mode]-}" != "$mode" ]] && synced && [[ "${reported[preview_current]-}" == 1 ]] &&
    (($(ls "$icons" 2>/dev/null | grep -c calendar-clock || true) > icons_before))
}
wait_up_to 30 recoloured || fail "the theme switch left the icons in the old colour: $(ls "$icons" 2>/dev/null)"
[[ "$(state dirty)" == 0 ]] || fail "the theme switch edited the note"
wait_up_to 60 has_state preview_formulas_pending 0 || fail "the formula was never rendered in the new colour"
shot constructs_recoloured
xdotool key ctrl+alt+shift+t
wait_for has_state theme_mode "$mode" || fail "the theme did not switch back"

# The huge note at last: shown from its top, its block and table in pieces.
IFS=, read -r hx_ hy_ hw_ hh_ <<<"$(row huge.org)"
xdotool mousemove --sync "$((wx + hx_ + hw_ / 2))" "$((wy + hy_ + hh_ / 2))" click 1
huge_shown() {
  load_state
  [[ "${reported[preview_document]-}" == "$notes/huge.org" && "${reported[preview_scroll]-}" == 0 ]] && synced &&
    ((${reported[preview_blocks]-0} > 500))
}
wait_up_to 60 huge_shown || fail "the huge note's preview was not shown: $(state preview_document) $(state preview_blocks)"
IFS=, read -r vx vy vw vh <<<"$(state preview_viewport)"
huge_on_screen() { shot huge_top && inked "$work/huge_top.png" "$((wx + vx))" "$((wy + vy))" "$vw" "$vh"; }
wait_for huge_on_screen || fail "the huge note's preview shows nothing"
# Paged into the block, where its pieces meet: one box, the lines numbered on.
xdotool key Next Next
wait_for at_scroll above 1000 || fail "Page Down did not scroll the huge note's preview"
shot huge_paged

# The pop-out on the short note's second slide, the first one faded out under
# it: a drag over the slide's heading selects that heading (drawn, copied),
# not the first slide's in the same place.
IFS=, read -r rx ry rw rh <<<"$(row a.org)"
xdotool mousemove --sync "$((wx + rx + rw / 2))" "$((wy + ry + rh / 2))" click 1
wait_for opened "$notes/a.org" || fail "the click did not open a.org again"
click_reported preview-popout || fail "no Present button in the header"
popout_open() { load_state; [[ "${reported[windows]-}" == 2 && -n "${reported[popout.slide-area]-}" ]]; }
wait_for popout_open || fail "the Present button did not open the pop-out"
popout_id=$(titled Preview || true)
[[ -n "$popout_id" ]] || fail "no X window titled Preview"
focus_window "$popout_id"
xdotool key Right
wait_for has_state slide_index 1 || fail "the right arrow key did not show the second slide"
IFS=, read -r ox oy _ _ <<<"$(state popout_window)"
IFS=, read -r sx sy sw sh <<<"$(state popout.slide-area)"
# The slide's ink, once the fades are over: its top line is the heading.
ink=""
slide_still() {
  local was=$ink
  shot popout
  ink=$(convert "$work/popout.png" -crop "${sw}x${sh}+$((ox + sx))+$((oy + sy))" +repage -colorspace gray \
    -threshold 50% -format '%@' info:)
  [[ "$ink" == "$was" && "$ink" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
}
wait_for slide_still || fail "no slide drawn in the pop-out: $ink"
IFS=x+ read -r _ _ ix iy <<<"$ink"
hx=$((ox + sx + ix)) hy=$((oy + sy + iy + 10))
xdotool mousemove --sync "$((hx - 20))" "$hy"
pause 0.3
xdotool mousedown 1
xdotool mousemove "$((hx + 100))" "$hy"
pause 0.1
xdotool mousemove "$((hx + 400))" "$hy"
pause 0.1
xdotool mouseup 1
heading_selected() {
  shot popout_selected
  drawn=$(extent "$work/popout_selected.png" "$((ox + sx))" "$((oy + sy))" "$sw" "$sh" "$selection_colour" 2%)
  [[ "$drawn" =~ ^([0-9]+)x([0-9]+)\+ ]] && ((BASH_REMATCH[1] > 100 && BASH_REMATCH[2] < 60))
}
wait_for heading_selected || fail "no selection drawn over the slide's heading: $drawn"
xdotool key ctrl+alt+c
heading_copied() { [[ "$(clipboard)" == "Next chapter" ]]; }
wait_for heading_copied || fail "the clipboard holds '$(clipboard)', not the slide's heading"
# A drag from the heading on past the slide's end, into the navigation row,
# copies the slide from its heading on and nothing of the first slide.
xdotool mousemove --sync "$((hx - 20))" "$hy"
pause 0.3
xdotool mousedown 1
xdotool mousemove "$((hx + 100))" "$hy"
pause 0.1
for y in $((hy + 100)) $((oy + sy + sh - 10)) $((oy + sy + sh + 30)); do
  xdotool mousemove "$((hx + 200))" "$y"
  pause 0.1
done
xdotool mouseup 1
xdotool key ctrl+alt+c
slide_copied() { local c; c=$(clipboard); [[ "$c" == "Next chapter"$'\n'*"of nothing." ]]; }
wait_for slide_copied || fail "the clipboard holds '$(clipboard)', not the second slide from its heading on"
echo "ok"
