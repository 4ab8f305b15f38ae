#!/usr/bin/env bash
# Installs what the reader needs on Debian 12 (only what is missing) and
# builds it into ./build. Sourced by ./run and ./test.
set -euo pipefail

NIVARA_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
  libsqlite3-dev mdbtools-dev libmdb3
  fonts-dejavu-core fonts-liberation2 fonts-noto-core fonts-farsiweb
  qt6-translations-l10n
  xvfb xauth x11-utils xdotool imagemagick desktop-file-utils dpkg-dev
  dbus at-spi2-core python3-pyatspi
  orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng openbox
)

# install_missing_packages PACKAGE...
install_missing_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Another installer may hold the package lock: wait for it rather than fail.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait_for_lock[@]}" update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_for_lock[@]}" install -y --no-install-recommends "${missing[@]}"
}

build_nivara() {
  cmake -S "$NIVARA_ROOT" -B "$NIVARA_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$NIVARA_ROOT/build" -j"$(nproc)"
}

NIVARA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# ./windows takes the functions alone.
if [ "${NIVARA_SETUP_FUNCTIONS_ONLY:-}" != 1 ]; then
  install_missing_packages "${NIVARA_PACKAGES[@]}"
  build_nivara
fi
