#!/usr/bin/env bash
# Installs the Debian packages this project needs to build, test and look at its windows.
# Quick when everything is already there: apt is only called for what is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-translations-l10n libgl-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev
  zlib1g-dev
  clang libclang-rt-14-dev
  fonts-liberation2
  xvfb xauth
  python3-xlrd python3-openpyxl poppler-utils unrtf gnumeric
  libhyphen-dev hyphen-ru
  dpkg-dev desktop-file-utils shared-mime-info
  lintian appstream man-db git
  libqt6svg6
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
