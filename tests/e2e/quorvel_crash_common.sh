# Shared by the crash-safety scripts of the quorvel program (sourced, not run),
# on top of quorvel_common.sh: a HOME that survives the program, which is
# started again on it after each kill.
#
#   make_home [TEXT]          notes/ and a state.json naming notes/a.org; with TEXT,
#                             a.org holding it, also kept in $original
#   text_starts TEXT          the reported text of the note starts with TEXT
#   launch PROGRAM [VAR=VALUE...]
#                             starts the program on that HOME (a fresh report),
#                             behind the command prefix in the array run_as when
#                             one is set, and waits until its window is reported
#   shown PATH                the report names PATH as the open document
#   kill_hard                 SIGKILL, and waits until the process is gone
#   end_by SIGNAL             sends SIGNAL (TERM, HUP, ...); fails unless the program ends
#   end_display               ends the X server under the program; fails unless the program
#                             ends too; start_display gives it a new one
#   close_window CLOSER       a close request; fails unless the exit status is 0
#   focus                     gives the program's window the keyboard
#   seed_random               seeds $RANDOM from QUORVEL_CRASH_SEED or the clock
#                             and prints the seed

source "$(dirname "${BASH_SOURCE[0]}")/quorvel_common.sh"

note="$work/home/notes/a.org"
autosave="$work/home/notes/#a.org#"
run_as=()

make_home() {
  mkdir -p "$work/home/notes" "$work/home/.config/quorvel"
  printf '{\n  "last_opened_file": "%s"\n}' "$note" >"$config_dir/state.json"
  if [[ $# -gt 0 ]]; then
    printf '%s' "$1" >"$note"
    original="$(cat "$note")"
  fi
}

text_starts() { load_state; [[ "${reported[text]-}" == "$1"* ]]; }

launch() {
  local program="$1"
  shift
  rm -f "$work/state"
  "${run_as[@]}" env HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$@" "$program" >>"$work/demo.log" 2>&1 &
  demo_pid=$!
  window_reported() { load_state; [[ -n "${reported[window]-}" && -n "${reported[dirty]-}" ]]; }
  wait_for window_reported || fail "quorvel showed no window"
}

shown() { load_state; [[ "${reported[document]-}" == "$1" ]]; }

kill_hard() {
  kill -9 "$demo_pid" 2>/dev/null || true
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=""
}

end_by() {
  kill "-$1" "$demo_pid"
  wait_for not demo_running || fail "SIG$1 did not end the program"
  wait "$demo_pid" || true
  demo_pid=""
}

end_display() {
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  wait_for not demo_running || fail "the program did not end with its X server"
  wait "$demo_pid" || true
  demo_pid=""
}

close_window() {
  local wid status=0
  wid=$(quorvel_window)
  [[ -n "$wid" ]] || fail "no window of the program"
  "$1" "$wid"
  wait_for not demo_running || fail "the program did not exit after the close request"
  wait "$demo_pid" || status=$?
  demo_pid=""
  [[ "$status" == 0 ]] || fail "exit status $status after the close request"
}

focus() {
  local wid
  wid=$(quorvel_window)
  [[ -n "$wid" ]] || fail "no window of the program"
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

seed_random() {
  seed="${QUORVEL_CRASH_SEED:-$(( $(date +%s%N) % 32768 ))}"
  RANDOM=$seed
  echo "seed $seed (QUORVEL_CRASH_SEED=$seed replays this run)"
}
