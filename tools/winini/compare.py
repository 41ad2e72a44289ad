#!/usr/bin/env python3
"""Random score.ini files read by the desktop's INI functions (probe.exe under Wine) and by the
game (compare, built from compare.cpp), and written by the game then read by the desktop.

For each file: three keys read by both must give the same text; then the game writes "42" to
one of them and the desktop must read 42 there and, for the other two, what it read before.
ANSI files take any bytes; UTF-8 and UTF-16 files are kept to ASCII, whose text does not
depend on the code page. Prints each mismatch and a count at the end.
Usage: compare.py PROBE.EXE COMPARE WORKDIR SEED COUNT (WINEPREFIX, WINEDEBUG=-all set).
"""
import random
import subprocess
import sys

PROBE, COMPARE, WORK = sys.argv[1:4]
random.seed(int(sys.argv[4]))
COUNT = int(sys.argv[5])

HEADS = ["[GameSave]", "[gamesave]", "[ GameSave ]", "[Other]", "[]", "[GameSave", "[Game]Save]",
         "[GameSave] x", "\t[GAMESAVE]\x1a", "[Game\x00Save]", "x[GameSave]"]
KEYS = ["Level", "level", " Level ", "BookFile", "Level\x00x", ";Level", "\tLEVEL", "Lev el", "",
        "\x0bLevel", "Level\x1a"]
SEPS = ["=", " = ", "==", "", "\t=", "= "]
VALUES = ["5", "\"7\"", "'7'", "\"7", " 7 ", "", "\x00", "7\x1a", "\"\"", "\" 8 \"", "9 ; c", "\"6'",
          "'", "7\x00 x", "0x0C", "\x0c7\x0b"]
ENDS = ["\r\n", "\n", "\r", "\n\r", "\r\r\n", "\r\n\r\n", " \r\n"]
JUNK = ["\x85", "\xa0", "\xff", "\x81]", "\x00", "\t", "=", "[", "]", ";", "\x1a", "\x7f"]
QUERIES = [("GameSave", "Level"), ("GameSave", "BookFile"), ("Other", "Level")]


def desktop_get(path, section, key):
    out = subprocess.run(["wine", PROBE, "get", "Z:" + path.replace("/", "\\"), section, key],
                         capture_output=True, timeout=60)
    return out.stdout.decode("latin-1").rstrip("\r\n")


def game_get(path, section, key):
    out = subprocess.run([COMPARE, "get", path, section, key], capture_output=True, timeout=60)
    return out.stdout.decode("latin-1").rstrip("\r\n")


def line():
    r = random.random()
    if r < 0.25:
        return random.choice(HEADS)
    if r < 0.9:
        return random.choice(KEYS) + random.choice(SEPS) + random.choice(VALUES)
    return "".join(random.choice(JUNK) for _ in range(random.randint(1, 4)))


def random_file():
    text = "".join(line() + random.choice(ENDS) for _ in range(random.randint(0, 7)))
    if random.random() < 0.2:
        text = text.rstrip("\r\n")
    r = random.random()
    if r < 0.7:
        return text.encode("latin-1")
    ascii_text = "".join(c if ord(c) < 0x80 else "?" for c in text)
    if r < 0.8:
        return b"\xef\xbb\xbf" + ascii_text.encode()
    if r < 0.9:
        return b"\xff\xfe" + ascii_text.encode("utf-16-le")
    return b"\xfe\xff" + ascii_text.encode("utf-16-be")


mismatches = 0
path, written = f"{WORK}/compare-in.ini", f"{WORK}/compare-out.ini"
for _ in range(COUNT):
    data = random_file()
    with open(path, "wb") as f:
        f.write(data)
    before = {q: desktop_get(path, *q) for q in QUERIES}
    for q in QUERIES:
        ours = game_get(path, *q)
        if ours != before[q]:
            mismatches += 1
            print("read", repr(data), q, "desktop", repr(before[q]), "game", repr(ours), flush=True)
    section, key = random.choice(QUERIES)
    subprocess.run([COMPARE, "set", path, section, key, "42", written], check=True)
    for q in QUERIES:
        got = desktop_get(written, *q)
        want = "42" if q == (section, key) else before[q]
        if got != want:
            mismatches += 1
            with open(written, "rb") as f:
                print("write", repr(data), (section, key), q, "desktop reads", repr(got), "not",
                      repr(want), "from", repr(f.read()), flush=True)
print(f"{COUNT} files, {mismatches} mismatches")
