#!/usr/bin/env bash
# Installs the Debian packages the build needs, but only those that are missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libbox2d-dev libsdl2-dev libsdl2-image-dev
          libsdl2-ttf-dev libsdl2-mixer-dev nlohmann-json3-dev libfontconfig-dev fonts-dejavu-core
          libgtest-dev libbenchmark-dev xvfb xauth
          clang libclang-rt-14-dev)  # clang and its libFuzzer runtime: scripts/fuzz.sh
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
