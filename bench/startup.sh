#!/usr/bin/env bash
# Start-up, memory and idle figures of the game next to a bare Qt window: offscreen, then under
# Xvfb when it is installed, then the idle game's polling system calls under strace.
# usage: bench/startup.sh [build-dir] [runs] [idle-seconds]
# BEFORE=path/to/an/earlier/velmora adds that build as "velmora before", in the same runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
RUNS=${2:-10}
IDLE=${3:-10}
B=$BUILD/bench
ARGS=("$BUILD/velmora/velmora" "$B/bare_window" "$B/firstframe.so" "$RUNS" "$IDLE" "$B/game_without_voice")
if [ -n "${BEFORE:-}" ]; then
    ARGS+=("velmora before=$BEFORE")
fi

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== offscreen"
QT_QPA_PLATFORM=offscreen "$B/bench_startup" "${ARGS[@]}"

if command -v xvfb-run >/dev/null; then
    echo "== Xvfb (xcb), no window manager"
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$B/bench_startup" "${ARGS[@]}"
fi

echo "== first use of the game's fonts, thread CPU time, 5 fresh processes (offscreen)"
for _ in 1 2 3 4 5; do
    QT_QPA_PLATFORM=offscreen "$B/font_cost" 2>/dev/null
done

if command -v strace >/dev/null; then
    echo "== idle game under strace for 5 s (offscreen, started 2 s before)"
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    mkdir "$folder/wrd"
    : >"$folder/wrd/err.wrd"
    : >"$folder/wrd/right.wrd"
    cp "$BUILD/velmora/velmora" "$folder/"
    QT_QPA_PLATFORM=offscreen "$folder/velmora" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    timeout -s INT 5 strace -f -c -e trace=poll,ppoll,epoll_wait,select,pselect6 -p "$pid" 2>&1 |
        grep -vE '^strace: (Process|Received)' || true
    kill "$pid"
    wait "$pid" || true
fi
