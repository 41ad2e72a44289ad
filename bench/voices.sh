#!/usr/bin/env bash
# Intelligibility of each English voice on this machine: COUNT words drawn with a fixed seed
# from the junior and senior books (wrd/16.wrd to wrd/35.wrd) are said by each voice at the
# game's pace, resampled to 16 kHz mono and recognised one by one by pocketsphinx with a
# grammar of exactly those words. Prints one table row per voice: recognised/COUNT, %, and how
# many words got no answer at all.
#
#   bench/voices.sh [build-dir, default build-bench] [count, default 250] [seed, default 16]
#
# Needs flite_words from the build (-DVELMORA_BENCH=ON), sox, pocketsphinx and
# pocketsphinx-en-us; espeak-ng (speech-dispatcher's usual synthesiser) is measured too when
# it is installed. MISSES=1 lists every word a voice lost, on standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
count=${2:-250}
seed=${3:-16}
wpm=130 # the game's speaking speed
model=/usr/share/pocketsphinx/model/en-us

case $build in /*) ;; *) build=$root/$build ;; esac
flite_words=$build/bench/flite_words
for tool in sox pocketsphinx_batch python3; do
  command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[ -x "$flite_words" ] || { echo "$flite_words is missing: build with -DVELMORA_BENCH=ON" >&2; exit 1; }
[ -d "$model/en-us" ] || { echo "pocketsphinx-en-us is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/velmora-voices.XXXXXX)
trap 'rm -rf "$work"' EXIT

books=()
for i in $(seq 16 35); do books+=("$root/wrd/$i.wrd"); done
python3 "$root/bench/voices.py" draw --count "$count" --seed "$seed" \
  --dict "$model/cmudict-en-us.dict" --out "$work" "${books[@]}"
seq -f %03g 0 $((count - 1)) >"$work/ctl"

voices=(kal kal16 slt rms awb)
command -v espeak-ng >/dev/null && voices+=(espeak-ng)

# Says the word list with voice $1 into $work/$1/raw/NNN.wav.
synthesise() {
  local voice=$1 out=$work/$1/raw
  mkdir -p "$out"
  if [ "$voice" = espeak-ng ]; then
    local i=0 word
    while IFS= read -r word; do
      espeak-ng -v en-us -s "$wpm" -w "$(printf '%s/%03d.wav' "$out" "$i")" "$word"
      i=$((i + 1))
    done <"$work/words.txt"
  else
    "$flite_words" "$voice" "$wpm" "$out" <"$work/words.txt"
  fi
}

echo
echo "| voice | recognised | % | no answer |"
echo "|---|---|---|---|"
for voice in "${voices[@]}"; do
  synthesise "$voice" 2>"$work/$voice.log"
  mkdir -p "$work/$voice/16k"
  for f in "$work/$voice"/raw/*.wav; do
    sox "$f" -r 16000 -c 1 -b 16 "$work/$voice/16k/${f##*/}"
  done
  pocketsphinx_batch -hmm "$model/en-us" -dict "$work/words.dict" -jsgf "$work/words.gram" \
    -ctl "$work/ctl" -cepdir "$work/$voice/16k" -cepext .wav -adcin yes -adchdr 44 \
    -hyp "$work/$voice.hyp" -logfn "$work/$voice.ps.log"
  python3 "$root/bench/voices.py" score --voice "$voice" --words "$work/words.txt" \
    --hyp "$work/$voice.hyp" ${MISSES:+--misses}
done
echo
cat "$work"/*.log | grep -E '^(kal|kal16|slt|rms|awb):' || true
