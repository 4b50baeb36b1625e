#!/usr/bin/env bash
# The LLM text action against a loopback server: settings.json points the
# Ollama URL at a local server whose /api/generate answers with a scripted
# reply, trickled over about two seconds; on the note's first heading ctrl-c
# ctrl-a, "Summarize" and Enter, then text typed into the subtree's body while
# the answer comes, put the answer after the subtree as an AI block (in the
# reported text and as ink in the editor; the cursor stays after the typed
# text), the minibuffer says "AI output inserted", the server saw
# exactly one POST carrying the subtree, and once saved a.org holds the block.
#   quorvel_llm_e2e.sh QUORVEL LOOPBACK_HTTP_SERVER
set -euo pipefail

source "$(dirname "$0")/quorvel_common.sh"
server_pid=""
stop_all() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  cleanup
}
trap stop_all EXIT

printf '{"model":"tiny","response":"\\n\\nAn AI summary.\\n","done":true}' >"$work/reply.json"
"$2" --port-file "$work/port" --record "$work/requests.json" --lifetime 120 --trickle 150 \
  --reply /api/generate 200 "$work/reply.json" >"$work/server.log" 2>&1 &
server_pid=$!
wait_for test -s "$work/port" || fail "the loopback server did not start"
port=$(cat "$work/port")

mkdir -p "$work/home/.config/quorvel"
printf '{\n  "ai": {\n    "provider": "ollama",\n    "ollama_url": "http://127.0.0.1:%s/",\n    "ollama_model": "tiny"\n  }\n}\n' \
  "$port" >"$config_dir/settings.json"

start_display
start_quorvel "$1"
wid=$(quorvel_window)
[[ -n "$wid" ]] || fail "no window of the program"
IFS=, read -r wx wy ww wh <<<"$(state window)"

# The cursor is at the start of the restored note, on "* Heading one".
xdotool key --window "$wid" ctrl+c ctrl+a
prompting() { load_state; [[ "${reported[minibuffer_line]-}" == "LLM action:"* ]]; }
wait_for prompting || fail "no LLM prompt: $(state minibuffer_line)"
xdotool type --window "$wid" --delay 20 "Summarize"
xdotool key --window "$wid" Return
# Typed at the end of the second line while the answer is on its way.
generating() { load_state; [[ "${reported[minibuffer_line]-}" == "LLM generating"* ]]; }
wait_for generating || fail "no request under way: $(state minibuffer_line)"
xdotool key --window "$wid" Down ctrl+e
xdotool type --window "$wid" --delay 20 " typed"
typed_meanwhile() { load_state; [[ "${reported[text]-}" == '* Heading one\nSome text of a.org typed\n'* ]]; }
wait_for typed_meanwhile || fail "the typing did not arrive: $(state text)"
[[ "$(state text)" != *BEGIN_AI* ]] || fail "the answer came before the typing: $(state text)"

inserted() { load_state; [[ "${reported[minibuffer_line]-}" == "AI output inserted" ]]; }
wait_for inserted || fail "no insertion message: $(state minibuffer_line)"
text=$(state text)
expected='* Heading one\nSome text of a.org typed\n** TODO Second heading\n- an item\n\n#+BEGIN_AI\nAn AI summary.\n#+END_AI\n'
[[ "$text" == "$expected" ]] || fail "the AI block is not after the subtree: $text"
[[ "$(state cursor)" == 38 ]] || fail "the answer moved the cursor from the typed text to $(state cursor)"

# One POST, carrying the whole note's first subtree after the instruction. The
# server writes its record after the reply has gone, so the program may show
# the answer first.
recorded() { file_holds "$work/requests.json" '"method": "POST"'; }
wait_for recorded || fail "no POST recorded: $(cat "$work/requests.json" 2>/dev/null)"
grep -c '"method": "POST"' "$work/requests.json" | grep -qx 1 || fail "not one POST: $(cat "$work/requests.json")"
grep -q 'Summarize the following org-mode notes:' "$work/requests.json" || fail "no instruction sent"
grep -q 'Heading one' "$work/requests.json" || fail "the subtree was not sent"

# The block is drawn: ink on the editor's lines below the note's four.
IFS=, read -r ex ey ew eh <<<"$(state editor)"
block_drawn() {
  capture "$work/llm.png" && inked "$work/llm.png" "$((wx + ex + 10))" "$((wy + ey + 40))" 300 120
}
wait_for block_drawn || fail "no ink where the block should be"
[[ -z "${QUORVEL_E2E_SHOT:-}" ]] || cp "$work/llm.png" "$QUORVEL_E2E_SHOT"

xdotool key --window "$wid" ctrl+x ctrl+s
saved() { load_state; [[ "${reported[dirty]-}" == 0 ]] && grep -qx '#+BEGIN_AI' "$work/home/notes/a.org"; }
wait_for saved || fail "a.org does not hold the block: $(cat "$work/home/notes/a.org")"
grep -qx 'An AI summary.' "$work/home/notes/a.org" || fail "a.org lacks the answer"
echo "ok"
