#!/usr/bin/env bash
# Installs the Debian packages Sorvane needs, only those that are missing. A machine that has them
# all does no network work.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-image-formats-plugins qt6-svg-dev
    qt6-charts-dev
    libxml2-dev libxml2-utils libfast-float-dev libmuparser-dev
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    libgtest-dev libgmock-dev libbenchmark-dev
    libopenmpi-dev openmpi-bin
    libnetcdf-dev python3 python3-xarray python3-netcdf4
    xvfb xauth poppler-utils librsvg2-bin
    clang libclang-rt-14-dev clang-format clang-tidy
    librsvg2-bin help2man man-db desktop-file-utils appstream shared-mime-info file
    dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
