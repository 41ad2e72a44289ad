#!/usr/bin/env python3
"""Word drawing and scoring for voices.sh.

draw:  picks COUNT distinct words from the books with a fixed seed and writes the word list,
       the recogniser's grammar (JSGF, one rule: any one of the words) and its dictionary.
score: compares the recogniser's hypotheses with the words and prints one table row.
"""

import argparse
import random
import re
import sys
from pathlib import Path

WORD = re.compile(rb"\[W\](.*?)(?:\[T\]|\[M\])")
PLAIN = re.compile(r"^[a-z]+$")


def book_words(files):
    """Words of the books in file order, first spelling kept, one per lower-case form."""
    seen = {}
    for path in files:
        for line in Path(path).read_bytes().splitlines():
            m = WORD.match(line)
            if not m:
                continue
            try:
                word = m.group(1).decode("ascii").strip()
            except UnicodeDecodeError:
                continue
            key = word.lower()
            if PLAIN.match(key) and key not in seen:
                seen[key] = word
    return seen


def read_dict(path):
    """Pronunciations by word from a CMU-style dictionary ("word(2) P H O N E S")."""
    prons = {}
    for line in Path(path).read_text(encoding="utf-8", errors="replace").splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        word = re.sub(r"\(\d+\)$", "", parts[0])
        prons.setdefault(word, []).append(" ".join(parts[1:]))
    return prons


def draw(args):
    words = book_words(args.books)
    prons = read_dict(args.dict)
    # Only words the recogniser can know, and no two that sound alike: a homophone's twin in
    # the grammar would count as a miss through no fault of the voice.
    candidates = sorted(k for k in words if k in prons)
    random.Random(args.seed).shuffle(candidates)
    chosen, sounds = [], set()
    for key in candidates:
        if sounds.intersection(prons[key]):
            continue
        chosen.append(key)
        sounds.update(prons[key])
        if len(chosen) == args.count:
            break
    if len(chosen) < args.count:
        sys.exit(f"only {len(chosen)} usable words in the books")
    out = Path(args.out)
    (out / "words.txt").write_text("".join(words[k] + "\n" for k in chosen))
    (out / "words.gram").write_text(
        "#JSGF V1.0;\ngrammar words;\npublic <word> = " + " | ".join(chosen) + " ;\n")
    with open(out / "words.dict", "w") as d:
        for key in sorted(chosen):
            for i, p in enumerate(prons[key]):
                d.write(f"{key if i == 0 else f'{key}({i + 1})'} {p}\n")
    print(f"{len(chosen)} words drawn (seed {args.seed}) from {len(words)} single words "
          f"in {len(args.books)} books, {len(candidates)} of them in the dictionary")


def score(args):
    words = [w.strip().lower() for w in Path(args.words).read_text().splitlines() if w.strip()]
    hyps = {}
    # pocketsphinx_batch writes "hypothesis (utterance-id score)"; the id is the file's number.
    for line in Path(args.hyp).read_text().splitlines():
        m = re.match(r"^(.*)\((\d+)(?:\s+-?\d+)?\)\s*$", line)
        if m:
            hyps[int(m.group(2))] = m.group(1).split()
    right = sum(1 for i, w in enumerate(words) if hyps.get(i) == [w])
    empty = sum(1 for i in range(len(words)) if not hyps.get(i))
    if args.misses:
        for i, w in enumerate(words):
            if hyps.get(i) != [w]:
                print(f"  {args.voice}: {w} -> {' '.join(hyps.get(i, [])) or '(nothing)'}",
                      file=sys.stderr)
    print(f"| {args.voice} | {right}/{len(words)} | {100.0 * right / len(words):.1f} % | {empty} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="command", required=True)
    d = sub.add_parser("draw")
    d.add_argument("--count", type=int, default=250)
    d.add_argument("--seed", type=int, default=16)
    d.add_argument("--dict", required=True)
    d.add_argument("--out", required=True)
    d.add_argument("books", nargs="+")
    d.set_defaults(run=draw)
    s = sub.add_parser("score")
    s.add_argument("--voice", required=True)
    s.add_argument("--words", required=True)
    s.add_argument("--hyp", required=True)
    s.add_argument("--misses", action="store_true", help="list the words not recognised")
    s.set_defaults(run=score)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
