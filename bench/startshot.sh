#!/usr/bin/env bash
# Pictures of the start-up window of two builds of the game, offscreen and under Xvfb, compared
# pixel for pixel. Each build starts from a fresh program folder (empty lists, no score.ini).
# usage: bench/startshot.sh BEFORE_EXE AFTER_EXE [build-dir, default build-bench] [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BEFORE=$1
AFTER=$2
BUILD=${3:-build-bench}
OUT=${4:-$(mktemp -d)}
B=$BUILD/bench
mkdir -p "$OUT"
SHOT=$(realpath "$B/shot.so")

picture() { # exe platform out.png
    local folder
    folder=$(mktemp -d)
    mkdir "$folder/wrd"
    : >"$folder/wrd/err.wrd"
    : >"$folder/wrd/right.wrd"
    cp "$1" "$folder/velmora"
    if [ -f "$(dirname "$1")/velmora-speech.so" ]; then
        cp "$(dirname "$1")/velmora-speech.so" "$folder/"
    fi
    if [ "$2" = xcb ]; then
        QT_QPA_PLATFORM=xcb VELMORA_SHOT="$3" LD_PRELOAD="$SHOT" \
            timeout 30 xvfb-run -a -s "-screen 0 1280x1024x24" "$folder/velmora" >/dev/null 2>&1
    else
        QT_QPA_PLATFORM=offscreen VELMORA_SHOT="$3" LD_PRELOAD="$SHOT" \
            timeout 30 "$folder/velmora" >/dev/null 2>&1
    fi
    rm -rf "$folder"
}

for platform in offscreen xcb; do
    picture "$BEFORE" "$platform" "$OUT/before-$platform.png"
    picture "$AFTER" "$platform" "$OUT/after-$platform.png"
    printf '%s: ' "$platform"
    "$B/pixeldiff" "$OUT/before-$platform.png" "$OUT/after-$platform.png" \
        "$OUT/diff-$platform.png" || true
done
echo "pictures in $OUT"
