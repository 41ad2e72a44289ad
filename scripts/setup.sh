#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs, then configures (once) and builds it into
# build/: the program only, or with --tests the program and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev
  qt6-speech-dev qt6-declarative-dev qt6-speech-flite-plugin qt6-speech-speechd-plugin
  qt6-qpa-plugins fonts-wqy-microhei fonts-wqy-zenhei fonts-arphic-uming
  flite1-dev qt6-multimedia-dev libqt6sql6-sqlite qt6-charts-dev ninja-build
)
testing=OFF
if [ "${1:-}" = "--tests" ]; then
  testing=ON
  # Tests also need a real X server and a way to click in it, a sound server with a null sink,
  # clang for fuzzing, the desktop, AppStream and Debian package tools for the install tests,
  # and pdftotext to read exported lists back.
  PACKAGES+=(xvfb xauth xdotool pulseaudio pulseaudio-utils sox clang libclang-rt-14-dev python3
             desktop-file-utils appstream dpkg-dev file lintian libxml2-utils poppler-utils)
fi

# One dpkg-query for all of them: a re-run should reach the build at once.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  root_commands() { # the two commands, as root runs them
    echo "  apt-get update"
    echo "  apt-get install --no-install-recommends ${missing[*]}"
  }
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Velmora needs these Debian packages, which are not installed:"
  echo "${missing[*]}" | fold -s -w 96 | sed 's/ *$//; s/^/  /'
  echo "They are installed with:"
  root_commands | sed "s/^  /  ${sudo[*]:+${sudo[*]} }/"
  # apt-get's own figures, from the package lists it has now.
  summary=$(LC_ALL=C apt-get install --print-uris -q --no-install-recommends "${missing[@]}" \
              2>/dev/null || true)
  # "Need to get 119 MB/361 MB": the rest is in apt's cache already.
  download=$(sed -n 's/^Need to get \([^/]*\)\(\/.*\)\? of archives\.$/\1/p' <<<"$summary")
  disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\.$/\1/p' \
           <<<"$summary")
  if [ -n "$download" ] && [ -n "$disk" ]; then
    echo "This downloads $download and takes $disk of disk space (apt-get's figures, before it"
    echo "updates its package lists)."
  else
    echo "apt-get cannot tell the download size before it updates its package lists."
  fi
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: installing packages needs root rights, and sudo is not installed." >&2
      echo "Run these commands as root, then run this script again:" >&2
      root_commands >&2
      exit 1
    fi
    if ! sudo -n true 2>/dev/null; then
      if ! { : </dev/tty; } 2>/dev/null; then
        echo "error: installing packages needs root rights; sudo needs a password, and there is" >&2
        echo "no terminal to ask for it. Run these commands as root, or this script in a" >&2
        echo "terminal, then run this script again:" >&2
        root_commands >&2
        exit 1
      fi
      echo "sudo asks for your password to install them."
    fi
    if ! sudo -v; then
      echo "error: sudo failed (a wrong password, or this user may not use sudo), so nothing" >&2
      echo "was installed. Run these commands as root, then run this script again:" >&2
      root_commands >&2
      exit 1
    fi
  fi
  if ! "${sudo[@]}" apt-get update -q; then
    echo "error: apt-get update failed (see its message above); nothing was installed." >&2
    exit 1
  fi
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
       apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "error: apt-get install failed (see its message above)." >&2
    exit 1
  fi
fi

# Configure once: a build folder that exists is only built, and the build itself configures
# again when a CMakeLists.txt changed. A build with tests also serves the program alone. A new
# build folder uses Ninja, which finds nothing to do in a fraction of a second; one made
# earlier keeps its generator.
if ! [ -f build/CMakeFiles/cmake.check_cache ] ||
   ! grep -qx "BUILD_TESTING:BOOL=\(ON\|$testing\)" build/CMakeCache.txt 2>/dev/null; then
  generator=()
  [ -f build/CMakeCache.txt ] || generator=(-G Ninja)
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing"
fi
# The play command builds the program and its books only, even in a build folder with tests.
if [ "$testing" = ON ]; then
  cmake --build build -j"$(nproc)"
else
  cmake --build build -j"$(nproc)" --target velmora velmora_wrd
fi
