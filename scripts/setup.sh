#!/usr/bin/env bash
# Installs what Velmora needs on Debian 12 / Ubuntu, then configures and builds it into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev libsimpleini-dev
  qt6-speech-dev qt6-declarative-dev qt6-speech-flite-plugin qt6-speech-speechd-plugin
  qt6-qpa-plugins fonts-wqy-microhei fonts-wqy-zenhei fonts-arphic-uming
  flite1-dev qt6-multimedia-dev
)
if [ "${1:-}" = "--tests" ]; then
  # Tests also need a real X server, a sound server with a null sink, and clang for fuzzing.
  PACKAGES+=(xvfb xauth pulseaudio pulseaudio-utils sox clang libclang-rt-14-dev python3)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
