#!/usr/bin/env bash
# The game's memory before and after its voice is built, under Xvfb with a private PulseAudio
# server and a null sink: VmRSS 2 s after the window is shown, then the pointer is moved onto
# the toolbar (which has the voice built), and VmRSS again 2 s after the speech module is
# loaded. Needs xvfb-run, xdotool and pulseaudio.
# usage: bench/voicemem.sh [build-dir, default build-bench] [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
RUNS=${2:-5}
root=$(mktemp -d)
trap 'kill "$pulse" 2>/dev/null || true; rm -rf "$root"' EXIT
mkdir -p "$root/run/pulse" "$root/home" "$root/game/wrd"
chmod 700 "$root/run"
: >"$root/game/wrd/err.wrd"
: >"$root/game/wrd/right.wrd"
cp "$BUILD/velmora/velmora" "$BUILD/velmora/velmora-speech.so" "$root/game/"
export XDG_RUNTIME_DIR=$root/run PULSE_RUNTIME_PATH=$root/run/pulse HOME=$root/home
pulseaudio --daemonize=no --system=false -n --exit-idle-time=-1 --use-pid-file=false \
    --realtime=false --high-priority=false --log-target=stderr \
    --load="module-null-sink sink_name=velmora_null" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$root/native" 2>/dev/null &
pulse=$!
for _ in $(seq 100); do [ -S "$root/native" ] && break; sleep 0.05; done
export PULSE_SERVER=unix:$root/native

rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
cat >"$root/run.sh" <<'INNER'
set -euo pipefail
game=$1
"$game/velmora" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 200); do
    win=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.05
done
sleep 2
before=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
xdotool mousemove --window "$win" 600 60 mousemove --window "$win" 605 70
loaded=no
for _ in $(seq 100); do
    grep -q velmora-speech.so "/proc/$pid/maps" && { loaded=yes; break; }
    sleep 0.02
done
sleep 2
after=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
libs=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u | wc -l)
echo "VmRSS before $before MB, with the voice built $after MB (module loaded: $loaded, shared objects mapped: $libs)"
kill "$pid"
wait "$pid" 2>/dev/null || true
INNER
for _ in $(seq "$RUNS"); do
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/run.sh" "$root/game"
done
