#!/usr/bin/env bash
# The bytes of notes written elsewhere survive editing in the real program,
# judged by the files on disk:
# - a.org has CR LF line ends, a byte-order mark and a LAST_MODIFIED line: a
#   line typed with Return, a heading inserted with M-RET and the stamp of
#   ctrl-x ctrl-s all come out as CR LF, the mark stays in front;
# - b.org, tags aligned by eye (an accented and a CJK title) and "* " lines
#   with tags in a src and an example block, saved without an edit, is the
#   same byte for byte;
# - readme.md opened twice, with other notes in between, makes no note until
#   it is saved, and once saved the next open shows that note again instead
#   of a copy.
# With QUORVEL_E2E_SHOTS set to a folder, the screenshots are copied there.
#   quorvel_file_bytes_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display
notes="$work/home/notes"
mkdir -p "$notes" "$config_dir"
printf '{\n  "tags_column": 77\n}\n' >"$config_dir/settings.json"
start_quorvel "$1" $'\xef\xbb\xbf#+title: Windows note\r\n#+LAST_MODIFIED: [2020-01-01 Wed 10:00]\r\n* One\r\nbody\r\n'
note="$notes/a.org"

line() { load_state; [[ "${reported[minibuffer_line]-}" == "$1"* ]]; }
shown() { load_state; [[ "${reported[document]-}" == "$1" ]]; }
open_note() {
  xdotool key ctrl+x ctrl+f
  wait_for line "Find file:" || fail "no Find file prompt: $(state minibuffer_line)"
  xdotool key ctrl+a ctrl+k
  xdotool type --delay 20 "$notes/$1"
  xdotool key Return
  wait_for shown "$notes/${2:-$1}" || fail "$1 did not show ${2:-$1}: $(state document)"
}
# all_crlf FILE: every line feed of the file follows a carriage return.
all_crlf() {
  local lf crlf
  lf=$(tr -cd '\n' <"$1" | wc -c)
  crlf=$(grep -c $'\r$' "$1" || true)
  [[ "$lf" -gt 0 && "$lf" == "$crlf" ]]
}

# --- A CR LF note edited: Return, a command and the stamp write CR LF.
focus_editor
xdotool key Down Down Down End Return
xdotool type --delay 20 "typed line"
xdotool key alt+Return
xdotool type --delay 20 "New heading"
typed() { load_state; [[ "${reported[text]-}" == *"New heading"* && "${reported[dirty]-}" == 1 ]]; }
wait_for typed || fail "the keys did not reach a.org: $(state text)"
xdotool key ctrl+x ctrl+s
written() { grep -q "New heading" "$note" && line "Wrote a.org"; }
wait_for written || fail "ctrl-x ctrl-s did not write a.org: $(state minibuffer_line)"
shot crlf-saved
all_crlf "$note" || fail "a.org has bare line feeds: $(od -c "$note" | head -20)"
[[ "$(head -c 3 "$note" | od -An -tx1 | tr -d ' ')" == efbbbf ]] || fail "the byte-order mark of a.org is gone"
grep -q $'^body\r$' "$note" && grep -q $'^typed line\r$' "$note" && grep -q $'^\\* New heading\r$' "$note" ||
  fail "a.org does not hold the typed lines: $(od -c "$note" | head -20)"
! grep -q "2020-01-01" "$note" || fail "the LAST_MODIFIED line was not stamped"

# --- Tags in blocks and tags aligned by display width: a save changes nothing.
pad() { printf '%*s' "$1" ''; }
{
  printf '* Plain%s:a:\n' "$(pad 67)"
  printf '* Café%s:a:\n' "$(pad 68)"
  printf '* 会议记录%s:b:\n' "$(pad 64)"
  printf '#+begin_src org\n* A heading in code :x:\n** Another   :y:z:\n#+end_src\n'
  printf '#+BEGIN_EXAMPLE\n* Quoted :q:\n#+END_EXAMPLE\n'
} >"$notes/b.org"
cp "$notes/b.org" "$work/b.before"
open_note b.org
xdotool key ctrl+x ctrl+s

# --- A Markdown file opened and left makes no note; once saved, it is reopened.
printf '# Read me\n\nSome *text*.\n' >"$notes/readme.md"
converted() { ls "$notes" | grep -c '^readme.*\.org$' || true; }
# The keys are handled in order: once readme.md shows, the save of b.org is done.
open_note readme.md readme.org
cmp "$work/b.before" "$notes/b.org" || fail "a save without edits changed b.org: $(diff "$work/b.before" "$notes/b.org")"
open_note b.org
open_note readme.md readme.org
open_note b.org
[[ "$(converted)" == 0 ]] || fail "opening readme.md and moving on wrote notes: $(ls "$notes")"
open_note readme.md readme.org
xdotool key ctrl+x ctrl+s
saved_readme() { [[ -f "$notes/readme.org" ]] && line "Wrote readme.org"; }
wait_for saved_readme || fail "ctrl-x ctrl-s did not write readme.org: $(state minibuffer_line)"
open_note b.org
open_note readme.md readme.org
shot markdown-again
open_note b.org
[[ "$(converted)" == 1 ]] || fail "opening readme.md again made another note: $(ls "$notes")"
echo "ok"
