#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs, then configures and builds it into build/:
# the program only, or with --tests the program and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev
  qt6-speech-dev qt6-declarative-dev qt6-speech-flite-plugin qt6-speech-speechd-plugin
  qt6-qpa-plugins fonts-wqy-microhei fonts-wqy-zenhei fonts-arphic-uming
  flite1-dev qt6-multimedia-dev libqt6sql6-sqlite qt6-charts-dev
)
testing=OFF
if [ "${1:-}" = "--tests" ]; then
  testing=ON
  # Tests also need a real X server and a way to click in it, a sound server with a null sink,
  # clang for fuzzing, and the desktop, AppStream and Debian package tools for the install tests.
  PACKAGES+=(xvfb xauth xdotool pulseaudio pulseaudio-utils sox clang libclang-rt-14-dev python3
             desktop-file-utils appstream dpkg-dev file)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Velmora needs these Debian packages, which are not installed:"
  echo "${missing[*]}" | fold -s -w 96 | sed 's/ *$//; s/^/  /'
  echo "They are installed with:"
  echo "  ${sudo[*]:+${sudo[*]} }apt-get update"
  echo "  ${sudo[*]:+${sudo[*]} }apt-get install --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: installing packages needs root rights, and sudo is not installed." >&2
      echo "Run the two commands above as root (without 'sudo'), then run this script again." >&2
      exit 1
    fi
    if ! sudo -n true 2>/dev/null; then
      if ! { : </dev/tty; } 2>/dev/null; then
        echo "error: installing packages needs root rights; sudo needs a password, and there is" >&2
        echo "no terminal to ask for it. Run the two commands above as root, or this script in" >&2
        echo "a terminal, then run this script again." >&2
        exit 1
      fi
      echo "sudo asks for your password to install them."
    fi
  fi
  if ! "${sudo[@]}" apt-get update -q ||
     ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
       apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "error: installing the packages failed (see apt-get's message above)." >&2
    exit 1
  fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing"
cmake --build build -j"$(nproc)"
