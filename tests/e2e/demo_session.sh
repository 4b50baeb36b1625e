# Shared by the end-to-end scripts (sourced, not run): a private virtual X
# server, one program started on it with its own HOME and a state file it
# writes, and clean-up of both on exit. Each script keeps everything in a
# folder of its own ($work, which also holds the programs' TMPDIR), so any
# number of scripts can run side by side.
#
#   start_display              starts Xvfb on a display the server picks itself
#                              (screen size $XVFB_SCREEN, 800x600x24 by default)
#   start_demo PROGRAM NAME [ARG...]
#                              starts PROGRAM with the ARGs; NAME is what failures call it
#   state KEY                  the value the program reported for KEY (status 1 when it reported none)
#   load_state                 reads the state file afresh into the array reported (KEY -> value;
#                              ${reported[KEY]-} is empty for a key not reported)
#   wait_for COMMAND...        until COMMAND succeeds, for thirty seconds and at least a
#                              hundred tries (about 17 s of pauses): tried every 50 ms
#                              for the first second, every 200 ms after it
#   wait_up_to SECONDS COMMAND...
#                              the same, for SECONDS instead of thirty
#   $time_scale                how many times as long every wait lasts: QUORVEL_E2E_TIME_SCALE,
#                              which a slow (sanitized) build sets, or 1
#   pause SECONDS              sleeps (fractions allowed) without starting a process
#   file_holds FILE TEXT       whether FILE exists and holds TEXT, read without starting a process
#   capture FILE               a screenshot of the whole screen into FILE, uncompressed
#                              (quick to write and to read again)
#   keep_shots FOLDER FILE...  compressed PNG copies of the screenshots FILE... in
#                              FOLDER, for a person to look at; nothing when FOLDER is empty
#   demo_running               whether the program started last still runs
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

# Temporary files of every program the script starts stay in its own folder.
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
# Screenshots are read into buffers of many megabytes by a fresh ImageMagick
# process each time; mapped in huge pages where the kernel offers them on
# request, they cost a fraction of the page faults (a third of the CPU time of
# a screenshot or an analysis of one).
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"

fail() {
  echo "FAIL: $*" >&2
  [[ -f "$work/state" ]] && cat "$work/state" >&2
  [[ -f "$work/demo.log" ]] && cat "$work/demo.log" >&2
  exit 1
}

# A fifo nobody writes to: a read on it with a time-out is a sleep in the
# shell itself. The other one carries the display number from Xvfb.
mkfifo "$work/pause" "$work/display"
exec {pause_fd}<>"$work/pause"
pause() { read -r -t "$1" -u "$pause_fd" _ || true; }

# The clock is read in microseconds from EPOCHREALTIME. A check that starts
# processes costs some milliseconds of CPU a try; after the first second the
# tries are spaced out, so a long wait leaves the machine to the program.
time_scale=${QUORVEL_E2E_TIME_SCALE:-1}
[[ "$time_scale" =~ ^[1-9][0-9]*$ ]] || time_scale=1
wait_up_to() {
  local end=$((${EPOCHREALTIME//[!0-9]/} + $1 * time_scale * 1000000)) tries=0
  shift
  until "$@"; do
    ((++tries < 100 || ${EPOCHREALTIME//[!0-9]/} < end)) || return 1
    if ((tries < 20)); then pause 0.05; else pause 0.2; fi
  done
}
wait_for() { wait_up_to 30 "$@"; }

file_holds() {
  local text=""
  [[ -f "$1" ]] || return 1
  IFS= read -r -d '' text <"$1" || true
  [[ "$text" == *"$2"* ]]
}

# The server chooses a display no other server holds and writes its number
# once it accepts connections.
start_display() {
  local display=""
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-800x600x24}" -nolisten tcp \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 30 display <"$work/display" || true
  [[ "$display" =~ ^[0-9]+$ ]] && kill -0 "$xvfb_pid" 2>/dev/null ||
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$display"
}

demo_running() { kill -0 "$demo_pid" 2>/dev/null; }

start_demo() {
  mkdir -p "$work/home"
  HOME="$work/home" "$1" --state "$work/state" "${@:3}" >"$work/demo.log" 2>&1 &
  demo_pid=$!
  wait_for test -s "$work/state" || fail "the $2 did not draw"
}

# Every check below reads the file without starting a process: wait_for polls
# them, and a process started (even a subshell) costs more than the read.
declare -A reported=()
load_state() {
  local line lines=()
  reported=()
  [[ -f "$work/state" ]] && mapfile -t lines <"$work/state"
  for line in "${lines[@]}"; do
    [[ "$line" == ?*=* ]] && reported[${line%%=*}]=${line#*=}
  done
  return 0
}
state() {
  load_state
  [[ -v reported[$1] ]] && printf '%s\n' "${reported[$1]}"
}
has_state() { load_state; [[ "${reported[$1]-}" == "$2" ]]; }
# Whether the state file holds a value for $1; read afresh at every call, so
# it can be polled with wait_for.
reports() { load_state; [[ -n "${reported[$1]-}" ]]; }
# The opposite of a check, for wait_for ("wait_for not reports menu").
not() { ! "$@"; }

capture() { import -window root -define png:compression-level=0 "$1"; }
keep_shots() {
  local folder="$1" file
  shift
  [[ -n "$folder" ]] || return 0
  for file in "$@"; do convert "$file" "$folder/$(basename "$file")"; done
}
