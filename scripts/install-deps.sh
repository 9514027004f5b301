#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# Usage: install-deps.sh [build|test|windows]
set -euo pipefail
what=${1:-build}

packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libxrender-dev
          libfontconfig-dev libstb-dev fonts-nanum libgtest-dev libgmock-dev libbenchmark-dev)
if [ "$what" = test ] || [ "$what" = windows ]; then
  packages+=(xvfb xdotool x11-apps imagemagick clang clang-format libclang-rt-14-dev python3
            time iproute2 desktop-file-utils appstream x11-utils openbox iputils-ping
            vde-switch vde-wirefilter)
fi
if [ "$what" = windows ]; then
  packages+=(mingw-w64 wine wine64 zip)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
