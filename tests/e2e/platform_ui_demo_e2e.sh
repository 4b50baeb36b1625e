#!/usr/bin/env bash
# Starts the UI layer's demo on its own virtual X server, types into its text
# box and clicks its button with xdotool, and checks what it reports and what
# a screenshot of the screen shows.
set -euo pipefail

demo=$1
work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
cleanup() {
  [[ -n "$demo_pid" ]] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -f "$work/state" ]] && cat "$work/state" >&2
  [[ -f "$work/demo.log" ]] && cat "$work/demo.log" >&2
  exit 1
}

# Waits up to ten seconds for a command to succeed.
wait_for() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A display number no server holds; Xvfb refuses one taken meanwhile, then the next is tried.
for n in $(seq 90 250); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if wait_for test -e "/tmp/.X11-unix/X$n" && kill -0 "$xvfb_pid" 2>/dev/null; then
    export DISPLAY=":$n"
    break
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[[ -n "$xvfb_pid" ]] || fail "no display for Xvfb"

mkdir -p "$work/home"
HOME="$work/home" "$demo" --state "$work/state" >"$work/demo.log" 2>&1 &
demo_pid=$!

state() { grep "^$1=" "$work/state" 2>/dev/null | cut -d= -f2-; }
has_state() { [[ "$(state "$1")" == "$2" ]]; }
wait_for test -s "$work/state" || fail "the demo did not draw"

IFS=, read -r bx by bw bh <<<"$(state button)"
IFS=, read -r tx ty tw th <<<"$(state textbox)"
bcx=$((bx + bw / 2)); bcy=$((by + 4))

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# The darkest grey level (0..1) inside the text box's padding.
darkest() { convert "$1" -crop "$((tw - 16))x$((th - 16))+$((tx + 8))+$((ty + 8))" -colorspace gray -format '%[fx:minima]' info:; }

# The state is written while painting; the frame reaches the screen just after.
before_ok() { import -window root "$work/before.png" && [[ "$(pixel "$work/before.png" "$bcx" "$bcy")" == "2563EB" ]]; }
wait_for before_ok || fail "button not blue before the click: $(pixel "$work/before.png" "$bcx" "$bcy")"

# Without a window manager the keyboard follows the pointer: put it on the text box.
xdotool mousemove "$((tx + tw / 2))" "$((ty + th / 2))" click 1
xdotool type --delay 40 "hello world"
wait_for has_state text "hello world" || fail "typed text did not arrive: $(state text)"

xdotool mousemove "$bcx" "$((by + bh / 2))" click 1
wait_for has_state clicks 1 || fail "the click did not arrive"

# The frame after the click may still be on its way to the screen.
after_ok() { import -window root "$work/after.png" && [[ "$(pixel "$work/after.png" "$bcx" "$bcy")" == "16A34A" ]]; }
wait_for after_ok || fail "button not green after the click"

before_ink=$(darkest "$work/before.png")
after_ink=$(darkest "$work/after.png")
awk -v b="$before_ink" -v a="$after_ink" 'BEGIN { exit !(b > 0.9 && a < 0.4) }' ||
  fail "no text ink in the text box (before $before_ink, after $after_ink)"
echo "ok"
