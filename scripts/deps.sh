#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Sourced by ./run and ./test.
set -euo pipefail

LAYOUT_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6 libxcb1-dev
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick
  python3 python3-dbfread
  clang libclang-rt-14-dev
  libshp-dev
  fonts-dejavu-core
  # "Show report": xdg-mime names the user's viewer for plain text, xdg-open
  # is the fallback, and file the type lookup it relies on (the e2e test
  # checks what file calls the report)
  xdg-utils file
)

layout_missing_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

layout_ensure_packages() {
  local missing
  missing=$(layout_missing_packages "${LAYOUT_PACKAGES[@]}")
  [ -z "$missing" ] && return 0
  echo "Installing: $missing" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing >&2
}

layout_ensure_packages
