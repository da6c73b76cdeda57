#!/usr/bin/env bash
# Installs every Debian package that building, running, testing, benchmarking and packaging
# Vorlent needs.
# Packages already present are left alone, so a second run costs almost nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git locales
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format
  clang libclang-rt-dev
  xvfb xauth x11-utils x11-apps xdotool
  fonts-liberation fonts-dejavu-core
  ncdu gdu
  trash-cli
  dpkg-dev file desktop-file-utils appstream lintian man-db
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
