"""Books made from hand-written lists instead of dictionary rules.

The field books (computing, business, trade, medicine), the GMAT book, the
phrase books and the affix book come from the lists in lists/, one
"word|meaning" entry a line, written and checked by hand: a field book holds
the terms a student of the field meets first, each with the sense people mean
in that field. The word-root book takes a few example words of every root of
ECDICT's wordroot.txt, roots A-Z, with their everyday meaning.

build_books.py calls special_books(builder); the lists it returns replace the
builder's own rules for those books. CORE_TERMS names the terms each field
book must hold.
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
LISTS = os.path.join(HERE, "lists")

MAX_BYTES = 24
MIN_ENTRIES = 150

# Book index -> list file. A series split over several books (trade 66-69,
# medical 70-72) goes from the terms met first to the hardest.
LIST_FILES = {
    43: "43-college-phrases.txt",
    44: "44-band56-phrases.txt",
    56: "56-graduate-phrases.txt",
    58: "58-toefl-phrases.txt",
    62: "62-gmat.txt",
    63: "63-computer.txt",
    64: "64-business-english.txt",
    65: "65-business.txt",
    66: "66-trade-1.txt",
    67: "67-trade-2.txt",
    68: "68-trade-3.txt",
    69: "69-trade-4.txt",
    70: "70-medical-1.txt",
    71: "71-medical-2.txt",
    72: "72-medical-3.txt",
    76: "76-affixes.txt",
}
ROOT_BOOK = 77
ROOT_FIXES = "77-root-fixes.txt"

# Books kept in the order the list gives (prefixes before suffixes); the
# others are sorted A-Z.
KEEP_ORDER = {76}
PHRASE_BOOKS = {43, 44, 56, 58}

# Books that form one series here: no word in two of them.
SERIES = [(43, 44), (64, 69), (70, 72)]

# Example words per root in the word-root book.
PER_ROOT = 3

# The terms each field book must hold.
CORE_TERMS = {
    63: ["website", "email", "virus", "download", "browser", "database", "password",
         "laptop", "bug", "save", "print", "desktop", "update", "link", "router",
         "software", "keyboard", "upload", "server", "network"],
    64: ["profit", "budget", "invoice", "contract", "salary", "revenue", "customer",
         "discount", "loan", "investment", "shareholder", "marketing"],
    65: ["cash flow", "balance sheet", "market share", "board of directors",
         "interest rate", "annual report", "joint venture", "supply chain",
         "human resources", "real estate", "after-sales service", "credit card"],
    66: ["tariff", "freight", "insurance", "letter of credit", "bill of lading", "import",
         "export", "quotation", "shipment", "customs", "order", "exchange rate"],
    70: ["fever", "pulse", "vaccine", "ambulance", "diagnosis", "doctor", "nurse",
         "patient", "hospital", "prescription", "injection", "symptom", "blood pressure",
         "surgery", "x-ray"],
}

WORD_RE = re.compile(r"^[A-Za-z][A-Za-z' .\-]*[A-Za-z.]$|^-[a-z]+$|^[a-z]+-$")
LOWER_WORD_RE = re.compile(r"^[a-z]+(?:-[a-z]+)?$")


def gbk_len(text):
    return len(text.encode("gbk"))


def read_list(path):
    """(word, meaning) pairs of a list file: one "word|meaning" a line; blank
    lines and lines starting with # are skipped."""
    out = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            word, sep, meaning = line.partition("|")
            word, meaning = word.strip(), meaning.strip()
            if not sep or not word or not meaning:
                raise ValueError("%s:%d: not word|meaning: %r" % (path, number, line))
            out.append((word, meaning))
    return out


def alpha(item):
    return (item[0].lower(), item[0])


def root_words(builder, fixes):
    """A few example words of every root, roots A-Z, each word once.

    The examples of a root are ranked exam words first, then by frequency; a
    word whose meaning another entry already has is passed over, so a round
    never shows one meaning twice. `fixes` holds meanings set by hand, and ""
    for words left out (rare or misleading examples)."""
    out, seen_words, seen_meanings = [], set(), set()
    roots = builder.roots
    for key in sorted(k for k, v in roots.items() if v.get("class") == "root"):
        candidates = []
        for raw in roots[key].get("example", []):
            word = re.sub(r"\d+$", "", raw.strip())
            e = builder.by_word.get(word)
            if e is None or not LOWER_WORD_RE.match(word) or not builder.plain(e):
                continue
            if not e.tags and e.rank > 5000:
                continue
            candidates.append(((not e.tags, e.rank, word), e))
        taken = 0
        for _, e in sorted(candidates, key=lambda c: c[0]):
            if taken == PER_ROOT:
                break
            word = e.word
            meaning = fixes.get(word)
            if meaning is None:
                meaning = builder.general(e)
            if not meaning or word.lower() in seen_words or meaning in seen_meanings:
                continue
            seen_words.add(word.lower())
            seen_meanings.add(meaning)
            out.append((word, meaning))
            taken += 1
    return out


def problems_of(books):
    """What keeps the lists from being shipped: bad words, long or non-GBK
    meanings, repeats of a word or a meaning inside a book, words shared in
    a series, books below the minimum, core terms missing."""
    problems = []
    for index, items in sorted(books.items()):
        words, meanings = {}, {}
        for position, (word, meaning) in enumerate(items):
            if not WORD_RE.match(word):
                problems.append("book %d: bad word %r" % (index, word))
            if index in PHRASE_BOOKS and " " not in word and "..." not in word:
                problems.append("book %d: %r is no phrase" % (index, word))
            try:
                if gbk_len(meaning) > MAX_BYTES:
                    problems.append("book %d: %s: meaning over %d bytes: %s"
                                    % (index, word, MAX_BYTES, meaning))
            except UnicodeEncodeError:
                problems.append("book %d: %s: meaning not GBK: %s" % (index, word, meaning))
            if re.search("[a-z]", meaning):
                problems.append("book %d: %s: lower-case Latin letters in %s"
                                % (index, word, meaning))
            if len(meaning) < 2:
                problems.append("book %d: %s: one-character meaning %s"
                                % (index, word, meaning))
            if meaning.count("；") > 1:
                problems.append("book %d: %s: more than two senses: %s"
                                % (index, word, meaning))
            if words.setdefault(word.lower(), position) != position:
                problems.append("book %d: %s twice" % (index, word))
            first = meanings.setdefault(meaning, position)
            if first != position:
                problems.append("book %d: %s and %s both %s"
                                % (index, items[first][0], word, meaning))
        if len(items) < MIN_ENTRIES:
            problems.append("book %d: only %d entries" % (index, len(items)))
    for first, last in SERIES:
        owner = {}
        for index in range(first, last + 1):
            for word, _ in books.get(index, []):
                other = owner.setdefault(word.lower(), index)
                if other != index:
                    problems.append("%s in books %d and %d" % (word, other, index))
    for index, terms in CORE_TERMS.items():
        if index not in books:
            continue
        held = {w.lower() for w, _ in books.get(index, [])}
        for term in terms:
            if term.lower() not in held:
                problems.append("book %d: core term %s missing" % (index, term))
    return problems


def list_books(lists=LISTS):
    """The books written as lists, sorted as each book wants."""
    books = {}
    for index, name in LIST_FILES.items():
        path = os.path.join(lists, name)
        if not os.path.exists(path):
            continue
        items = read_list(path)
        books[index] = items if index in KEEP_ORDER else sorted(items, key=alpha)
    return books


def special_books(builder):
    """{book index: [(word, meaning), ...]} for every book made here; raises
    ValueError naming every problem instead of returning a faulty book."""
    books = list_books()
    fixes_path = os.path.join(LISTS, ROOT_FIXES)
    fixes = dict(read_list(fixes_path)) if os.path.exists(fixes_path) else {}
    # "-" as a meaning leaves the word out of the root book.
    fixes = {w: ("" if m == "-" else m) for w, m in fixes.items()}
    books[ROOT_BOOK] = root_words(builder, fixes)
    problems = problems_of(books)
    if problems:
        raise ValueError("special books:\n  " + "\n  ".join(problems))
    return books
