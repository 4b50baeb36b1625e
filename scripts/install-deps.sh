#!/usr/bin/env bash
# Installs everything the build and the tests need: Debian packages that are
# missing (one apt-get update, only when something is missing) and the npm
# packages pinned in third_party/npm/package-lock.json. Safe to run again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  # toolchain and test tools
  g++ cmake ninja-build pkg-config make
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev llvm
  xvfb xdotool xclip imagemagick ccache lld x11-xkb-utils x11-xserver-utils dbus-daemon desktop-file-utils python3
  # the accessibility buses and a reader of them, for the screen reader test
  at-spi2-core dbus-bin python3-pyatspi
  # libraries
  libpcre2-dev libicu-dev nlohmann-json3-dev libfmt-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libgumbo-dev
  libcurl4-openssl-dev libssl-dev libarchive-dev libglib2.0-dev libmuparser-dev
  libsdl2-dev libcairo2-dev libpango1.0-dev libharfbuzz-dev libfontconfig-dev
  librsvg2-dev libgdk-pixbuf-2.0-dev libtinyxml2-dev libsqlite3-dev
  libxkbcommon-dev libxkbcommon-x11-dev xkb-data libx11-dev libx11-xcb-dev
  libatk1.0-dev libatk-bridge2.0-dev
  # fonts conversion, external programs
  woff2 mupdf-tools texlive-latex-base fonts-dejavu-core pandoc
  nodejs npm
  # the desktops' default key grabs, which the key test reads (schema files only)
  gsettings-desktop-schemas mutter-common gnome-shell-common gnome-settings-daemon-common
)

# One dpkg-query for all of them (a query each took seconds in all on a busy machine).
declare -A installed=()
while read -r name status; do
  [[ "$status" == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  if [[ -z "${installed[$p]:-}" ]]; then
    # A command that is already on the path (node and npm from another source) counts.
    case "$p" in
      nodejs) command -v node >/dev/null 2>&1 && continue ;;
      npm) command -v npm >/dev/null 2>&1 && continue ;;
    esac
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

npm_dir="$root/third_party/npm"
if [[ -f "$npm_dir/package-lock.json" ]]; then
  if [[ ! -d "$npm_dir/node_modules" || "$npm_dir/package-lock.json" -nt "$npm_dir/node_modules" ]]; then
    echo "install-deps: npm ci in third_party/npm"
    # Grammar packages carry native build scripts for their node bindings; we only
    # want their C sources, so no package script runs.
    (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    touch "$npm_dir/node_modules"
  fi
fi
