#!/usr/bin/env bash
# A rebuild copies the books into the program folder again but never touches the player's files
# there: the review and mastered lists and score.ini are kept byte for byte, and a missing list
# is laid empty. Runs the build's copy step on a scratch build folder of its own.
# Usage: rebuild.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src=$1
scratch=$2
wrd=$scratch/velmora/wrd

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Configure (again) and build the program folder's files, as every build does.
rebuild() {
  if ! { cmake -S "$src" -B "$scratch" -DBUILD_TESTING=OFF &&
         cmake --build "$scratch" --target velmora_wrd; } >"$scratch.log" 2>&1; then
    cat "$scratch.log" >&2
    fail "the build failed"
  fi
}
books_match() {
  for n in $(seq 0 78); do
    cmp -s "$src/wrd/$n.wrd" "$wrd/$n.wrd" || fail "book $n.wrd differs from the source"
  done
  cmp -s "$src/wrd/LICENSE-ECDICT" "$wrd/LICENSE-ECDICT" || fail "the licence is missing"
}

rm -rf "$scratch"
mkdir -p "$scratch"

echo "== first build: the books, their licence and empty lists"
rebuild
books_match
for list in err.wrd right.wrd; do
  [ -f "$wrd/$list" ] && [ ! -s "$wrd/$list" ] || fail "no empty $list after the first build"
done

echo "== the player's lists and score.ini survive a rebuild; a damaged book is copied again"
# GBK text with CR LF line ends, as the game writes it: 苹果, 梨.
printf '[W]apple[M]\xc6\xbb\xb9\xfb\r\n[W]pear[M]\xc0\xe6\r\n' >"$wrd/err.wrd"
printf '[W]fig[M]\xce\xde\xbb\xa8\xb9\xfb\r\n' >"$wrd/right.wrd"
printf '[GameSave]\r\nBookFile=7\r\nLevel=5\r\nScore7=1500\r\n' >"$scratch/velmora/score.ini"
echo damaged >"$wrd/5.wrd"
player_files() {
  (cd "$scratch/velmora" && sha256sum wrd/err.wrd wrd/right.wrd score.ini)
}
before=$(player_files)
rebuild
rebuild
after=$(player_files)
[ "$before" = "$after" ] || fail "a rebuild changed the player's files:
before:
$before
after:
$after"
books_match

echo "== a list the player removed is laid again, empty; the other is kept"
rm "$wrd/right.wrd"
rebuild
[ -f "$wrd/right.wrd" ] && [ ! -s "$wrd/right.wrd" ] || fail "right.wrd was not laid again"
[ "$(player_files)" != "$before" ] || fail "right.wrd still holds its old bytes"
(cd "$scratch/velmora" && echo "$before" | grep -v right.wrd | sha256sum --quiet -c) ||
  fail "err.wrd or score.ini changed"

rm -rf "$scratch" "$scratch.log"
echo "PASS"
