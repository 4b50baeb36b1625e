#!/usr/bin/env bash
# The three exports of a note from the drawn File ▸ Export menu: what the note
# marks as not for export (a COMMENT heading, a :noexport: subtree) is in none
# of a.html, a.pdf and a.md, and the page's title is the note's #+TITLE. While
# the PDF typesets, the bottom line says "Exporting PDF…", a key press
# meanwhile too; links to the heading jump to it in a.pdf and a.md; the page's
# links work inside it (a named footnote's too), it names no cached picture's
# path and shows a formula used in many places from one copy; a list item's
# tag and a line break are kept; the PDF shows the note's picture, at most the
# page's width; "~~code~~" is the code "~code~" in all three (and "==word==" a
# highlight on the page, the verbatim "=word=" elsewhere); a PDF that fails
# (raw Typst of the note's own) says why on one line and keeps saying it for
# its 2 s. A picture that cannot be read is left out of the PDF alone, and the
# message says so; the Markdown keeps a table inside an item (pandoc reads it)
# and links another note's heading at its Markdown export; the page keeps an
# info: link's target, leaves an example's address unlinked and has the note's
# #+HTML: line.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_export_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

# Long enough that the typesetting takes a moment.
note=$'#+TITLE: The Export Test\n* TODO Shown heading\nSCHEDULED: <2024-03-04 Mon>\nVisible text, see [[*Shown heading][the heading]] and a note[fn:1].\n\nRaw <b>tag</b> and <<spot>>here.\n\nMarked ~~code~~ and ==word==.\n\n[[file:wide.png]]\n\nA named note[fn:two].\n\n- plain item\n- term one :: description one\n\n- an item with a table\n  | cell | value |\n  |------+-------|\n  | one  | 1     |\n\nSee [[file:other.org::*Intro][the other note]].\n\n[[file:broken.svg]]\n\nRead [[info:org#Tables][the manual]].\n\n#+begin_example\nhttps://example.org/kept\n#+end_example\n\n#+HTML: <p class=\"own-html\">own line</p>\n\n\\newcommand{\\R}{\\mathbb{R}}\n\n\\begin{equation}\\label{eq:own}\nx = \\boxed{1}\n\\end{equation}\n\nReal $x \\in \\R$ here.\n\nFirst line\\\\\nsecond line\n\n[fn:1] The note.\n[fn:two] The named note.\n* COMMENT Draft heading\nsecret one\n* Private heading :noexport:\nsecret two\n** Below private\nsecret three\n* Long part\n'
for i in $(seq 1 400); do
  note+="Paragraph $i of the long part, with *bold*, /italic/ and a formula \$x^{2}\$ in it, long enough to fill a line or two of the page."$'\n\n'
done
mkdir -p "$work/home/notes"
convert -size 2400x300 xc:'#3050c0' "$work/home/notes/wide.png"
# The other note's page exported beside it: the link to its heading leads there.
printf '<html></html>\n' >"$work/home/notes/other.html"
# A picture cut short: the PDF leaves it out, and only it.
printf '<svg xmlns="http://www.w3.org/2000/svg"><rect width=' >"$work/home/notes/broken.svg"
start_quorvel "$1" "$note"

IFS=, read -r wx wy ww wh <<<"$(state window)"
line() { load_state; [[ "${reported[minibuffer_line]-}" == "$1" ]]; }
line_starts() { load_state; [[ "${reported[minibuffer_line]-}" == "$1"* ]]; }
# export FORMAT: File ▸ Export ▸ FORMAT (HTML, PDF, Markdown) from the menu.
export_item() { choose_menu File Export "$1"; }
secrets_absent() {
  local f
  for f in "secret one" "secret two" "secret three" "Draft heading" "Private heading" "Below private"; do
    if grep -q "$f" "$1"; then echo "$1 holds \"$f\"" >&2; return 1; fi
  done
}
focus_window "$(quorvel_window)"

# HTML: the note's title, nothing marked.
export_item HTML || fail "the File menu did not open"
wait_for line "Exported to ~/notes/a.html" || fail "no HTML export: $(state minibuffer_line)"
grep -q "<title>The Export Test</title>" "$work/home/notes/a.html" || fail "a.html's title is not the note's"
grep -q "Shown heading" "$work/home/notes/a.html" || fail "a.html lacks the note"
secrets_absent "$work/home/notes/a.html" || fail "a.html holds what is not for export"
# Its links work inside the page, and it names no file of the program's caches.
grep -q 'href="#sec-shown-heading"' "$work/home/notes/a.html" || fail "a.html's link to the heading does not reach it"
grep -q 'href="#fn-1"' "$work/home/notes/a.html" || fail "a.html's footnote link does not reach the note"
grep -q 'href="#fn-2"' "$work/home/notes/a.html" && grep -q 'href="#fnref-2"' "$work/home/notes/a.html" ||
  fail "a.html's links of the named footnote do not reach it"
grep -q 'term one :: description one' "$work/home/notes/a.html" || fail "a.html lost the tag of a list item"
grep -q 'First line<br/>' "$work/home/notes/a.html" || fail "a.html's line break is no line break"
# A manual link keeps its target, an address in an example stays text, the note's own HTML line is there.
grep -qF '<a href="info:org#Tables">the manual</a>' "$work/home/notes/a.html" || fail "a.html's info link: $(grep -o '.\{20\}the manual.\{6\}' "$work/home/notes/a.html")"
grep -q 'href="https://example.org/kept' "$work/home/notes/a.html" && fail "a.html links an address inside an example block"
grep -qF '<p class="own-html">own line</p>' "$work/home/notes/a.html" || fail "a.html lacks the note's #+HTML: line"
grep -qF "href=\"file://$work/home/notes/other.html#sec-intro\"" "$work/home/notes/a.html" ||
  fail "a.html's link to the other note's heading: $(grep -o 'href="[^"]*other[^"]*"' "$work/home/notes/a.html")"
grep -qF 'Marked <code>~code~</code> and <span style="background-color: rgba(255, 235, 59, 0.6)">word</span>.' \
  "$work/home/notes/a.html" || fail "a.html splits marked words: $(grep Marked "$work/home/notes/a.html")"
# The formula of the 400 paragraphs is in the page once, each paragraph showing it.
uses=$(grep -o '<use href="#qv-picture-[0-9]*"/>' "$work/home/notes/a.html" | sort | uniq -c | awk '$1 > n { n = $1 } END { print n + 0 }')
((uses >= 400)) && (( $(grep -o '<symbol id="qv-picture-' "$work/home/notes/a.html" | wc -l) < 5 )) ||
  fail "a.html holds its formula more than once ($uses uses of one copy, $(stat -c %s "$work/home/notes/a.html") bytes)"
for cache in "$work/home/.cache" "$TMPDIR"; do
  ! grep -q "$cache" "$work/home/notes/a.html" || fail "a.html names a path of the cache: $(grep -o "$cache[^\"]*" "$work/home/notes/a.html" | head -1)"
done

# Markdown.
export_item Markdown || fail "the File menu did not open"
wait_for line "Exported to ~/notes/a.md" || fail "no Markdown export: $(state minibuffer_line)"
grep -q "Shown heading" "$work/home/notes/a.md" || fail "a.md lacks the note"
grep -q 'term one :: description one' "$work/home/notes/a.md" || fail "a.md lost the tag of a list item"
# Raw HTML is text there; a target's name is no text.
grep -qF 'Raw \<b>tag\</b> and here.' "$work/home/notes/a.md" || fail "a.md's raw HTML or target is not text: $(grep Raw "$work/home/notes/a.md")"
# The link to the heading leads to the anchor a Markdown reader gives it.
grep -q '\[the heading\](#todo-shown-heading)' "$work/home/notes/a.md" || fail "a.md's link to the heading does not reach it"
grep -qF 'Marked `~code~` and `=word=`.' "$work/home/notes/a.md" || fail "a.md splits marked words: $(grep Marked "$work/home/notes/a.md")"
secrets_absent "$work/home/notes/a.md" || fail "a.md holds what is not for export"
# A CommonMark reader keeps the table inside the item, and the link leads to the other note's export.
pandoc -f commonmark_x -t json "$work/home/notes/a.md" | grep -F '"t":"Table"' >/dev/null ||
  fail "a.md's table inside an item is not read as a table: $(grep -B1 -A2 'cell' "$work/home/notes/a.md")"
grep -qF '[the other note](other.md#intro)' "$work/home/notes/a.md" || fail "a.md's link to another note: $(grep other "$work/home/notes/a.md")"

# PDF: the bottom line says it is running, then where it went.
export_item PDF || fail "the File menu did not open"
wait_for line "Exporting PDF…" || fail "no word while the PDF typesets: $(state minibuffer_line)"
shot exporting
# A key press meanwhile leaves the word: the line never goes blank before the export's end.
# (End and Home: the cursor ends where it was.)
xdotool key End Home
for _ in $(seq 1 1200); do
  load_state
  case "${reported[minibuffer_line]-}" in
    "Exported to ~/notes/a.pdf"*) break ;;
    "") fail "the bottom line went blank while the PDF typesets" ;;
    *) sleep 0.1 ;;
  esac
done
# The broken picture is left out and said so; the good one is still drawn (below).
wait_for line "Exported to ~/notes/a.pdf (a picture that cannot be read left out: broken.svg)" ||
  fail "no PDF export, or it does not say the picture was left out: $(state minibuffer_line)"
shot exported_pdf
mutool draw -F txt -o "$work/a.txt" "$work/home/notes/a.pdf" 2>/dev/null || fail "a.pdf is no PDF"
grep -q "Shown heading" "$work/a.txt" || fail "a.pdf lacks the note"
secrets_absent "$work/a.txt" || fail "a.pdf holds what is not for export"
# (The text of the page spaces out the letters of code.)
# (grep reads to the end: a grep -q that stops early would end tr by SIGPIPE, and pipefail fail the check.)
tr -d ' ' <"$work/a.txt" | grep -F "Marked~code~and=word=." >/dev/null || fail "a.pdf splits marked words: $(grep Marked "$work/a.txt")"
grep -q "Raw <b>tag</b> and here." "$work/a.txt" || fail "a.pdf's raw HTML or target is not text: $(grep Raw "$work/a.txt")"
# The note's own command and a labelled, boxed equation are typeset, not printed as LaTeX.
grep -q 'newcommand\|\\label\|boxed' "$work/a.txt" && fail "a.pdf prints LaTeX: $(grep 'newcommand\|label\|boxed' "$work/a.txt")"
grep -q "Real .* here." "$work/a.txt" || fail "a.pdf lost the formula's paragraph"
# The link to the heading jumps within the document: the PDF has no web link.
# (The link to the other note is the only one that leaves it.)
mutool show "$work/home/notes/a.pdf" grep | grep '/S/URI' | grep -v 'other\.org' >/dev/null && fail "a.pdf's link to the heading is a web link"
# The picture is in the PDF, not its path; at most the page's width (a wide one fills it).
grep -q "wide.png" "$work/a.txt" && fail "a.pdf shows the picture's path"
mutool draw -r 20 -o "$work/page.png" "$work/home/notes/a.pdf" 1 2>/dev/null || fail "a.pdf's first page does not draw"
keep_shots "${QUORVEL_E2E_SHOTS:-}" "$work/page.png"
page_w=$(identify -format '%w' "$work/page.png")
picture_w=$(convert "$work/page.png" -fill white -fuzz 20% +opaque '#3050c0' -trim -format '%w' info: 2>/dev/null)
(( picture_w > page_w / 2 && picture_w < page_w * 9 / 10 )) || fail "the picture is $picture_w of the page's $page_w wide"

# Raw Typst that does not compile: the failure on one line, kept 2 s.
focus_editor
xdotool key ctrl+Home
xdotool type --delay 20 "@@typst:#foo(@@ "
typed() { load_state; [[ "${reported[text_head]-}" == "@@typst:#foo(@@ "* ]]; }
wait_for typed || fail "the typed text did not reach the note: $(state text_head)"
export_item PDF || fail "the File menu did not open"
wait_for line "~/notes/a.pdf exists; replace? (y/n)" || fail "no replace question: $(state minibuffer_line)"
xdotool key y
wait_for line_starts "PDF export failed: " || fail "no failure message: $(state minibuffer_line)"
shown_at=$EPOCHREALTIME
# The line as the wait read it: a screenshot on a busy machine may outlast its 2 s.
failure=${reported[minibuffer_line]}
shot failed
[[ "$failure" == *"unclosed delimiter"* ]] || fail "the message does not say why: $failure"
# It stays its 2 s (seen from the report, which may lag a frame at either end).
wait_for not line_starts "PDF export failed: " || fail "the failure message never went"
gone_at=$EPOCHREALTIME
(( ${gone_at/./} - ${shown_at/./} >= 1500000 )) || fail "the failure message went after $(( (${gone_at/./} - ${shown_at/./}) / 1000 )) ms"
echo "ok"
