# Shared by the end-to-end scripts (sourced, not run): a private virtual X
# server, one program started on it with its own HOME and a state file it
# writes, and clean-up of both on exit.
#
#   start_display              picks a free display and starts Xvfb on it
#                              (screen size $XVFB_SCREEN, 800x600x24 by default)
#   start_demo PROGRAM NAME [ARG...]
#                              starts PROGRAM with the ARGs; NAME is what failures call it
#   state KEY                  the value the program reported for KEY
#   wait_for COMMAND...        up to ten seconds for COMMAND to succeed
#   fail MESSAGE               reports, shows the state file and log, exits 1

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

wait_for() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A display number no server holds; Xvfb refuses one taken meanwhile, then the next is tried.
start_display() {
  for n in $(seq 90 250); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-800x600x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if wait_for test -e "/tmp/.X11-unix/X$n" && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  fail "no display for Xvfb"
}

start_demo() {
  mkdir -p "$work/home"
  HOME="$work/home" "$1" --state "$work/state" "${@:3}" >"$work/demo.log" 2>&1 &
  demo_pid=$!
  wait_for test -s "$work/state" || fail "the $2 did not draw"
}

state() { grep "^$1=" "$work/state" 2>/dev/null | cut -d= -f2-; }
has_state() { [[ "$(state "$1")" == "$2" ]]; }
# Whether the state file holds a value for $1; read afresh at every call, so
# it can be polled with wait_for.
reports() { [[ -n "$(state "$1")" ]]; }
# The opposite of a check, for wait_for ("wait_for not reports menu").
not() { ! "$@"; }
