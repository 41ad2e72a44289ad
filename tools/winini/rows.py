#!/usr/bin/env python3
"""Checks the rows of tests/tst_scorefile.cpp against the desktop's INI functions.

Runs probe.exe under Wine on each row: for a read row, the text GetPrivateProfileStringA gives;
for a write row, what every listed key reads from the bytes this program writes, and, for
comparison, the bytes WritePrivateProfileStringA itself writes. Prints each row with "ok" or
"DIFFERS". Usage: rows.py PROBE.EXE WORKDIR (WINEPREFIX and WINEDEBUG=-all set by the caller).
"""
import subprocess
import sys

PROBE, WORK = sys.argv[1], sys.argv[2]
DEFAULT = "<default>"  # what probe.exe prints when the default came back
HEAD = b"[GameSave]\r\n"


def utf16(text, le=True):
    return (b"\xff\xfe" + text.encode("utf-16-le")) if le else (b"\xfe\xff" + text.encode("utf-16-be"))


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def probe(*args):
    out = subprocess.run(["wine", PROBE, *args], capture_output=True, timeout=60)
    return out.returncode, out.stdout.decode("latin-1").rstrip("\r\n")


def get(data, section, key):
    path = f"{WORK}/read.ini"
    with open(path, "wb") as f:
        f.write(data)
    return probe("get", winpath(path), section, key)[1]


def show(text):
    # probe.exe prints bytes outside 32..126 as \xNN
    return "".join(c if 32 <= ord(c) < 127 else f"\\x{ord(c):02x}" for c in text)


# name, file, expected text (DEFAULT: none), section, key — as in readsAsTheDesktopDoes_data
READS = [
    ("double quotes stripped", HEAD + b'BookFile="7"\r\n', "7"),
    ("single quotes stripped", HEAD + b"BookFile='7'\r\n", "7"),
    ("spaces inside quotes kept", HEAD + b'BookFile=" 7 "\r\n', " 7 "),
    ("tab inside quotes kept", HEAD + b'BookFile="\t7"\r\n', "\t7"),
    ("unmatched quotes kept", HEAD + b"BookFile=\"7'\r\n", "\"7'"),
    ("opening quote alone kept", HEAD + b'BookFile="7\r\n', '"7'),
    ("lone quote kept", HEAD + b'BookFile="\r\n', '"'),
    ("only the outer quotes go", HEAD + b'BookFile=""7""\r\n', '"7"'),
    ("first of duplicated keys", HEAD + b"BookFile=7\r\nBookFile=12\r\n", "7"),
    ("first of duplicated sections", HEAD + b"BookFile=7\r\n" + HEAD + b"BookFile=12\r\n", "7"),
    ("later duplicate section not searched", HEAD + b"Level=3\r\n" + HEAD + b"BookFile=12\r\n", DEFAULT),
    ("key line without equals hides a later one", HEAD + b"BookFile\r\nBookFile=12\r\n", DEFAULT),
    ("utf-16 le with bom", utf16("[GameSave]\r\nBookFile=7\r\n"), "7"),
    ("utf-16 be with bom", utf16("[GameSave]\r\nBookFile=7\r\n", le=False), "7"),
    ("utf-16 odd last byte", utf16("[GameSave]\r\nBookFile=7") + b" ", "7"),
    ("utf-8 bom", b"\xef\xbb\xbf" + HEAD + b"BookFile=7\r\n", "7"),
    ("second bom is text", utf16("\ufeff[GameSave]\r\nBookFile=7\r\n"), DEFAULT),
    ("invalid utf-8 comes back as question mark", b"\xef\xbb\xbf" + HEAD + b"BookFile=7\xe2\r\n", "7?"),
    ("plain", HEAD + b"BookFile=7\r\n", "7"),
    ("blanks and tabs around equals and value", HEAD + b" \tBookFile \t= \t7 \t\r\n", "7"),
    ("vertical tab, form feed and ctrl-z are blanks", b"\x0b[GameSave]\x0c\r\nBookFile\x0b=\x0c7\x1a\r\n", "7"),
    ("no-break space is not a blank", HEAD + b"BookFile=\xa07\r\n", "\xa07"),
    ("wide space in utf-16 is not a blank", utf16("[GameSave]\r\nBookFile=\u20077\u2007\r\n"), "?7?"),
    ("wide space in utf-8 is not a blank", b"\xef\xbb\xbf" + HEAD + b"BookFile=\xe2\x80\x877\r\n", "?7"),
    # not in the table: code page 1252 turns U+3000 into a space, so the text differs from ours
    ("ideographic space in utf-16 is not a blank (1252)", utf16("[GameSave]\r\nBookFile=\u30007\r\n"), " 7"),
    ("lower-case names", b"[gamesave]\r\nbookfile=7\r\n", "7"),
    ("only ascii letters fold", utf16("[GameSave]\r\nBookF\u0131le=7\r\n\u017fcore7=5\r\n"), DEFAULT),
    ("lf line ends", b"[GameSave]\nBookFile=7\n", "7"),
    ("cr line ends", b"[GameSave]\rBookFile=7\r", "7"),
    ("cr ends the value", HEAD + b"BookFile=7\r12\r\n", "7"),
    ("comments", b"; BookFile=12\r\n" + HEAD + b"; BookFile=12\r\nBookFile=7\r\n", "7"),
    ("comment after a value is part of it", HEAD + b"BookFile=7 ; seven\r\n", "7 ; seven"),
    ("blanks in section header", b"[ GameSave ]\r\nBookFile=7\r\n", "7"),
    ("text after section header ignored", b"[GameSave] ; x\r\nBookFile=7\r\n", "7"),
    ("last bracket closes the header", b"[Game]Save]\r\nBookFile=7\r\n", "7", "Game]Save"),
    ("bracket line without close is a key", HEAD + b"[Other\r\nBookFile=7\r\n", "7"),
    ("no section", b"BookFile=7\r\n", DEFAULT),
    ("keys before the first section", b"BookFile=12\r\n" + HEAD + b"BookFile=7\r\n", "7"),
    ("hex value", HEAD + b"BookFile=0x0C\r\n", "0x0C"),
    ("equals in value", HEAD + b"BookFile==7\r\n", "=7"),
    ("empty value", HEAD + b"BookFile=\r\n", ""),
    ("nul ends value", HEAD + b"BookFile=7\x00junk\r\n", "7"),
    ("space before nul kept", HEAD + b"BookFile=7 \x00\r\n", "7 "),
    ("tab before nul kept", HEAD + b"BookFile=7\t\x00\r\n", "7\t"),
    ("nul ends key", HEAD + b"BookFile\x00junk=7\r\n", "7"),
    ("nul ends section name", b"[GameSave\x00junk]\r\nBookFile=7\r\n", "7"),
    ("blank before nul in section name", b"[GameSave \x00]\r\nBookFile=7\r\n", DEFAULT),
]

# name, before, key, value, this program's bytes after, reads ("-": default) — as in
# writesAsTheDesktopDoes_data
WRITES = [
    ("first of duplicated keys set", b"[GameSave]\r\nLevel=2\r\nLevel=3\r\n", "Level", 5,
     b"[GameSave]\r\nLevel=5\r\nLevel=3\r\n", ["GameSave/Level=5"]),
    ("key added to its section only, other levels kept",
     b"; top\r\n[Player]\r\nLevel=9\r\n\r\n[GameSave]\r\nBookFile=7\r\n[Extra]\r\nLevel=2\r\n", "Level", 5,
     b"; top\r\n[Player]\r\nLevel=9\r\n\r\n[GameSave]\r\nBookFile=7\r\nLevel=5\r\n[Extra]\r\nLevel=2\r\n",
     ["GameSave/Level=5", "GameSave/BookFile=7", "Player/Level=9", "Extra/Level=2"]),
    ("lower-case names set in place", b"[gamesave]\r\nlevel=2\r\n", "Level", 5, b"[gamesave]\r\nlevel=5\r\n",
     ["GameSave/Level=5"]),
    ("comments, blanks and quotes of other keys kept",
     b"; settings\r\n[GameSave]\r\n; level\r\n Level \t= 2 \r\nScore7 = \"1500\"\r\n", "Level", 5,
     b"; settings\r\n[GameSave]\r\n; level\r\n Level \t=5\r\nScore7 = \"1500\"\r\n",
     ["GameSave/Level=5", "GameSave/Score7=1500"]),
    ("lf file gets a cr lf line", b"[GameSave]\nLevel=2\nBookFile=7\n", "Score7", 800,
     b"[GameSave]\nLevel=2\nBookFile=7\nScore7=800\r\n",
     ["GameSave/Level=2", "GameSave/BookFile=7", "GameSave/Score7=800"]),
    ("key added to the first of duplicated sections", b"[GameSave]\r\nBookFile=7\r\n[GameSave]\r\nLevel=2\r\n",
     "Level", 5, b"[GameSave]\r\nBookFile=7\r\nLevel=5\r\n[GameSave]\r\nLevel=2\r\n",
     ["GameSave/Level=5", "GameSave/BookFile=7"]),
    ("section added after a last line without line break", b"[Other]\r\nLevel=2", "Level", 5,
     b"[Other]\r\nLevel=2\r\n[GameSave]\r\nLevel=5\r\n", ["GameSave/Level=5", "Other/Level=2"]),
    ("key added after a last line without line break", b"[GameSave]\r\nBookFile=7", "Level", 5,
     b"[GameSave]\r\nBookFile=7\r\nLevel=5\r\n", ["GameSave/Level=5", "GameSave/BookFile=7"]),
    ("empty file", b"", "Level", 5, b"[GameSave]\r\nLevel=5\r\n", ["GameSave/Level=5"]),
    ("utf-16 file stays utf-16", utf16("[GameSave]\r\nLevel=2\r\n"), "BookFile", 12,
     utf16("[GameSave]\r\nLevel=2\r\nBookFile=12\r\n"), ["GameSave/Level=2", "GameSave/BookFile=12"]),
    ("utf-16 be file stays utf-16 be", utf16("[GameSave]\r\nLevel=2\r\n", le=False), "Level", -3,
     utf16("[GameSave]\r\nLevel=-3\r\n", le=False), ["GameSave/Level=-3"]),
    ("utf-8 bom kept", b"\xef\xbb\xbf[GameSave]\r\nLevel=2\r\n", "Level", 5,
     b"\xef\xbb\xbf[GameSave]\r\nLevel=5\r\n", ["GameSave/Level=5"]),
    ("key line without equals gets the value", b"[GameSave]\r\nLevel\r\nLevel=3\r\n", "Level", 5,
     b"[GameSave]\r\nLevel=5\r\nLevel=3\r\n", ["GameSave/Level=5"]),
    ("quoted value replaced", b"[GameSave]\r\nLevel=\"2\"\r\n", "Level", 5, b"[GameSave]\r\nLevel=5\r\n",
     ["GameSave/Level=5"]),
    ("key added before the blank line ending its section",
     b"[GameSave]\r\nLevel=2\r\n\r\n[Other]\r\nBookFile=40\r\n", "BookFile", 7,
     b"[GameSave]\r\nLevel=2\r\nBookFile=7\r\n\r\n[Other]\r\nBookFile=40\r\n",
     ["GameSave/Level=2", "GameSave/BookFile=7", "Other/BookFile=40"]),
    ("blanks in section header kept", b"[ GameSave ]\r\nLevel=2\r\n", "Level", 5,
     b"[ GameSave ]\r\nLevel=5\r\n", ["GameSave/Level=5"]),
    ("cr line ends kept", b"[GameSave]\rLevel=2\r", "Level", 5, b"[GameSave]\rLevel=5\r", ["GameSave/Level=5"]),
    ("keys before the first section untouched", b"Level=9\r\n[GameSave]\r\nBookFile=7\r\n", "Level", 5,
     b"Level=9\r\n[GameSave]\r\nBookFile=7\r\nLevel=5\r\n", ["GameSave/Level=5", "GameSave/BookFile=7"]),
    ("empty section header kept", b"[GameSave]\r\nLevel=2\r\n[]\r\nBookFile=40\r\n", "Level", 5,
     b"[GameSave]\r\nLevel=5\r\n[]\r\nBookFile=40\r\n", ["GameSave/Level=5", "GameSave/BookFile=-"]),
    ("nul in key line kept", b"[GameSave]\r\nLevel\x00x=2\r\n", "Level", 5, b"[GameSave]\r\nLevel\x00x=5\r\n",
     ["GameSave/Level=5"]),
]

differ = 0
for row in READS:
    name, data, text = row[:3]
    section, key = (row[3], "BookFile") if len(row) > 3 else ("GameSave", "BookFile")
    got = get(data, section, key)
    ok = got == show(text)
    differ += not ok
    print(f"{'ok' if ok else 'DIFFERS':8} read  {name}: {got!r}" + ("" if ok else f" (table: {show(text)!r})"))

for name, before, key, value, ours, reads in WRITES:
    problems = []
    for read in reads:
        where, expected = read.split("=")
        section, k = where.split("/")
        got = get(ours, section, k)
        if got != (DEFAULT if expected == "-" else expected):
            problems.append(f"{where} reads {got!r}")
    differ += bool(problems)
    print(f"{'ok' if not problems else 'DIFFERS':8} write {name}: {'; '.join(problems)}")
    # What the desktop's own write gives, for comparison: it rewrites the whole file.
    path = f"{WORK}/write.ini"
    with open(path, "wb") as f:
        f.write(before)
    probe("set", winpath(path), "GameSave", key, str(value))
    with open(path, "rb") as f:
        theirs = f.read()
    if theirs != ours:
        print(f"         the desktop's own write gives {theirs!r}")
        for read in reads:
            where, expected = read.split("=")
            section, k = where.split("/")
            got = get(theirs, section, k)
            if got != (DEFAULT if expected == "-" else expected):
                print(f"         and from those bytes {where} reads {got!r}")
print(f"{len(READS) + len(WRITES) - differ} rows agree, {differ} differ")
