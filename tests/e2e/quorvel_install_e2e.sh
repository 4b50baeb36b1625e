#!/usr/bin/env bash
# Installs the program into a temporary prefix as `make install` does and
# checks the installed tree: the files it should hold and nothing else, a
# desktop entry that validates, no data path of the build or source tree left
# in the program, and the installed program, started from another working folder
# with the build and source trees out of its sight, drawing a note in the
# bundled monospace face (the same pixels as the build tree's program, other
# pixels than without the bundled fonts). Its menus name keys as a Linux
# desktop does ("Ctrl+X Ctrl+S", "Ctrl+Alt+N").
#   quorvel_install_e2e.sh BUILD_DIR SOURCE_DIR QUORVEL
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
built_program="$3"
source "$(dirname "$0")/quorvel_common.sh"

prefix="$work/prefix"
# DESTDIR is put in front of the prefix, as packagers expect.
DESTDIR="$work/stage" cmake --install "$build_dir" --prefix "$prefix" --strip >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
root="$work/stage$prefix"
expected=(bin/quorvel share/applications/quorvel.desktop share/icons/hicolor/scalable/apps/quorvel.svg
  share/icons/hicolor/128x128/apps/quorvel.png share/quorvel/fonts/IBMPlexMono-Regular.ttf
  share/quorvel/fonts/IBMPlexSans-Regular.ttf share/quorvel/quorvel-install.json)
# The Typst compiler goes with the program when the build has it.
[[ -e "$build_dir/libexec/quorvel/typst" ]] && expected+=(libexec/quorvel/typst)
for f in "${expected[@]}"; do
  [[ -f "$root/$f" ]] || fail "not installed: $f"
done
unexpected=$(cd "$root" && find . -type f | grep -v -E '^\./(bin/quorvel|share/applications/quorvel\.desktop|share/icons/hicolor/[^/]+/apps/quorvel\.(svg|png)|share/quorvel/(fonts|icons)/[^/]+|share/quorvel/quorvel-install\.json|libexec/quorvel/typst)$' || true)
[[ -z "$unexpected" ]] || fail "installed besides the program's own files: $unexpected"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/quorvel.desktop" >"$work/validate.log" 2>&1 ||
    fail "the desktop entry does not validate: $(cat "$work/validate.log")"
fi
# The program finds its files from its own path: no folder of this machine's
# build, nor the source tree's data folders, is compiled into it. (Source file
# names stay, as the names of call sites; a sanitized build also names each
# source whose globals it watches, the ones generated in the build folder among
# them.)
named=$(strings -a -n 6 "$root/bin/quorvel" |
  grep -F -e "$build_dir" -e "$source_dir/third_party" -e "$source_dir/assets" |
  grep -v -E '\.(c|cc|cpp|cxx|h|hpp)$' || true)
[[ -z "$named" ]] || fail "the installed program names a folder of the build or of the source tree's data: $named"
# Where a package manager would unpack it.
mv "$root" "$prefix"
rm -rf "$work/stage"

start_display
note='* Installed
| a table | 1 |
| lines up | 22 |
Mono: iiii WWWW 0O0O'
# Starts PROGRAM on the note from a working folder of its own, optionally
# with the build and source trees hidden; takes a screenshot NAME once the
# note is drawn and stops the program.
run_and_shoot() {
  local program=$1 name=$2 hide=$3
  shift 3
  rm -rf "$work/home"
  mkdir -p "$work/home/notes" "$config_dir" "$work/elsewhere"
  printf '%s\n' "$note" >"$work/home/notes/a.org"
  printf '{\n  "last_opened_file": "%s"\n}' "$work/home/notes/a.org" >"$config_dir/state.json"
  rm -f "$work/state"
  if [[ "$hide" == hide ]]; then
    # A mount namespace of its own, where both trees are empty folders.
    (cd "$work/elsewhere" && exec env "$@" HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" \
      unshare --map-root-user --mount sh -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && exec "$3"' \
      hide "$build_dir" "$source_dir" "$program" >"$work/demo.log" 2>&1) &
  else
    (cd "$work/elsewhere" && exec env "$@" HOME="$work/home" QUORVEL_TEST_REPORT="$work/state" "$program" \
      >"$work/demo.log" 2>&1) &
  fi
  demo_pid=$!
  named() { load_state; [[ "${reported[document]-}" == "$work/home/notes/a.org" ]]; }
  wait_for named || fail "$name: the note was not shown"
  IFS=, read -r wx wy _ _ <<<"$(state window)"
  IFS=, read -r ex ey _ _ <<<"$(state editor)"
  # The table's two rows and the last line, away from the cursor on the first.
  crop="400x60+$((wx + ex + 40))+$((wy + ey + 28))"
  drawn() { capture "$work/$name.png" && inked "$work/$name.png" "$((wx + ex + 40))" "$((wy + ey + 28))" 400 60; }
  wait_for drawn || fail "$name: no text drawn"
  pause 0.5
  capture "$work/$name.png"
  keep_shots "${QUORVEL_E2E_SHOTS:-}" "$work/$name.png"
  convert "$work/$name.png" -crop "$crop" +repage "$work/$name-text.png"
}
stop_program() {
  kill "$demo_pid" 2>/dev/null || true
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=""
}

hide=plain
unshare --map-root-user --mount true 2>/dev/null && hide=hide
run_and_shoot "$prefix/bin/quorvel" installed "$hide"
grep -q "bundled fonts are missing" "$work/demo.log" && fail "the installed program did not find its fonts"

# Its menus name the keys in a Linux desktop's words.
IFS=, read -r fx fy fw fh <<<"$(state menu.File)"
xdotool mousemove "$((wx + fx + fw / 2))" "$((wy + fy + fh / 2))" click 1
file_open() { load_state; [[ "${reported[menu_open]-}" == File ]]; }
wait_for file_open || fail "the File menu did not open"
hints=$(state menu_hints)
[[ "$hints" == *"Ctrl+Alt+N|"* && "$hints" == *"Ctrl+X Ctrl+S|"* ]] || fail "File menu hints: $hints"
[[ "$hints" == *"⌘"* || "$hints" == *"⌃"* ]] && fail "macOS key glyphs in the menu: $hints"
shot installed-menu
xdotool key Escape
file_closed() { load_state; [[ -z "${reported[menu_open]-}" ]]; }
wait_for file_closed || fail "Escape did not close the menu"
stop_program

run_and_shoot "$built_program" built plain
stop_program
run_and_shoot "$prefix/bin/quorvel" no-bundled-fonts plain QUORVEL_FONT_DIR="$work/no-fonts"
stop_program

# How many pixels differ, as a whole number (compare may print 1.2e+04).
differing() { { compare -metric AE "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d", $1 }'; }
same=$(differing "$work/installed-text.png" "$work/built-text.png")
other=$(differing "$work/installed-text.png" "$work/no-bundled-fonts-text.png")
# A frame caught while a blink or an animation repaints may differ in a few
# pixels; another face differs in a thousand (measured: about 1,100).
((same < 100)) || fail "the installed program draws the note otherwise than the built one ($same pixels differ)"
# (Unless the system has the same face installed.)
if ! fc-list 2>/dev/null | grep "IBM Plex Mono" >/dev/null; then
  ((other >= 400)) || fail "the check cannot tell the bundled face from the fallback ($other pixels differ)"
fi
echo "ok"
