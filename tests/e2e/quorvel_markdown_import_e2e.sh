#!/usr/bin/env bash
# A real README opened with C-x C-f is shown converted as README.org beside it
# and kept by C-x C-s: its "#anchor" link leads to the heading, a relative link
# is a file: link, an inline image stays inside its line, a nested quote joins
# the outer one, a bar in a table cell's code stays in its cell, and the words
# (snake_case) hold no invisible characters.
#   quorvel_markdown_import_e2e.sh QUORVEL
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
start_display

notes="$work/home/notes"
mkdir -p "$notes" "$config_dir"
cat >"$notes/README.md" <<'EOF'
# Project

See [the setup](#getting-started) and [the guide](docs/guide.md).
A badge ![build status](badge.svg) inside a line.

> Quoted.
>
> > Quoted twice.

| Option | Use |
|---|---|
| `a \| b` | pipes |

Call my_function with snake_case names.

## Getting started

Run it.
EOF
start_quorvel "$1"
focus_window "$(quorvel_window)"

prompt() { load_state; [[ "${reported[minibuffer_line]-}" == "Find file:"* || -n "${reported[minibuffer_input]-}" ]]; }
xdotool key --delay 40 ctrl+x ctrl+f
wait_for prompt || fail "C-x C-f asked nothing: $(state minibuffer_line)"
# The field starts in the notes folder.
xdotool type --delay 20 "README.md"
xdotool key Return
opened() { load_state; [[ "${reported[document]-}" == "$notes/README.org" ]]; }
wait_for opened || fail "README.md was not shown as README.org: $(state document) / $(state minibuffer_line)"
[[ ! -e "$notes/README.org" ]] || fail "README.org was written before it was saved"
xdotool key --delay 40 ctrl+x ctrl+s
written() { [[ -s "$notes/README.org" ]]; }
wait_for written || fail "C-x C-s did not write README.org: $(state minibuffer_line)"
shot imported
org=$(cat "$notes/README.org")
expect() { grep -qF -- "$1" <<<"$org" || fail "README.org lacks $1:"$'\n'"$org"; }
expect '[[*Getting started][the setup]]'
expect '[[file:docs/guide.md][the guide]]'
expect 'A badge [[file:badge.svg][build status]] inside a line.'
expect '~a~ \vert{} ~b~'
expect 'Call my_function with snake_case names.'
expect '#+OPTIONS: ^:{}'
(( $(grep -c '^#+BEGIN_QUOTE' <<<"$org") == 1 )) || fail "the nested quote is a block of its own:"$'\n'"$org"
! grep -q $'\u200B' <<<"$org" || fail "README.org holds invisible characters"
echo "ok"
