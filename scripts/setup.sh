#!/usr/bin/env bash
# Shared by ./test and ./run: installs the Debian packages the build needs when they are missing,
# then configures and builds into the given build directory (everything, or only named targets).
set -euo pipefail

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libsqlite3-dev sqlite3
          libgtest-dev fonts-ipafont-gothic libnova-dev qt6-charts-dev
          libqt6opengl6-dev)
# The install test validates the desktop launchers and the AppStream data; cpack -G DEB reads
# the libraries' packages with dpkg-shlibdeps.
PACKAGES+=(desktop-file-utils appstream dpkg-dev)
# Qt's Japanese translation, which the programs load for Qt's own dialogs (a test checks them).
PACKAGES+=(qt6-translations-l10n)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure BUILD_DIR [CMAKE ARGS...]
configure() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# configure_and_build BUILD_DIR [CMAKE ARGS...]: configures and builds everything (tests included).
configure_and_build() {
  configure "$@"
  cmake --build "$1" -j "$(nproc)"
}

# build_targets BUILD_DIR TARGET...: builds only the named targets (and what they link).
build_targets() {
  local dir=$1; shift
  cmake --build "$dir" -j "$(nproc)" --target "$@"
}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
