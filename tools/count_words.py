#!/usr/bin/env python3
"""Puts a count after every word of a code page 1251 dictionary: how often a training text uses it.

    count_words.py DICTIONARY OUT TEXT... [--forms FORMS [--every-form] --nodes N]

The texts are UTF-8; a word of them is a run of Cyrillic letters and inner hyphens, taken in lower case,
and a dictionary word's count is how often the texts use it in any case; a word they never use counts
one. With --forms (UTF-8, one word a line, as unmunch writes them) the forms the texts use that the
dictionary lacks are added as well (with --every-form the forms they never use too, after them), the most
used first, while the trie stays within N nodes (the root included). The result is in the program's alphabetical order, which it loads fastest."""
import collections
import re
import sys

LOWER = bytes(range(0xE0, 0xE6)) + b"\xB8" + bytes(range(0xE6, 0x100))
UPPER = bytes(range(0xC0, 0xC6)) + b"\xA8" + bytes(range(0xC6, 0xE0))
INDEX = {b: i for i, b in enumerate(LOWER)} | {b: i for i, b in enumerate(UPPER)} | {0x2D: 33}
WORD = re.compile(r"[а-яё]+(?:-[а-яё]+)*")


def key(word):
    out = []
    for b in word:
        if b not in INDEX:
            break
        out.append(INDEX[b])
    return out


def leading_word(line):
    n = 0
    while n < len(line) and line[n] in INDEX:
        n += 1
    return line[:n]


def lower(word):
    return word.decode("cp1251").lower().encode("cp1251")


def main(argv):
    forms_path, node_limit, every = None, 1000000, False
    if "--every-form" in argv:
        argv.remove("--every-form")
        every = True
    if "--forms" in argv:
        i = argv.index("--forms")
        forms_path = argv[i + 1]
        del argv[i:i + 2]
    if "--nodes" in argv:
        i = argv.index("--nodes")
        node_limit = int(argv[i + 1])
        del argv[i:i + 2]
    dictionary, out, texts = argv[0], argv[1], argv[2:]
    counts = collections.Counter()
    for path in texts:
        with open(path, encoding="utf-8", errors="replace") as f:
            counts.update(WORD.findall(f.read().lower()))
    counts = collections.Counter({w.encode("cp1251"): n for w, n in counts.items()})

    words = []  # the dictionary's own words as they stand, each once, the last entry's case deciding
    seen = {}
    with open(dictionary, "rb") as f:
        for line in f.read().splitlines():
            word = leading_word(line)
            if not word:
                continue
            seen[lower(word)] = word
    prefixes = set()
    for low in seen:
        for i in range(1, len(low) + 1):
            prefixes.add(low[:i])
    words = list(seen.values())
    if forms_path:
        with open(forms_path, "rb") as f:
            forms = {lower(w) for w in (l.strip() for l in f.read().decode("utf-8").encode("cp1251", "replace").splitlines())
                     if w and w == leading_word(w)}
        missing = sorted((w for w in forms if w not in seen and (every or counts[w] > 0)), key=lambda w: (-counts[w], w))
        for w in missing:
            new = {w[:i] for i in range(1, len(w) + 1)} - prefixes
            if len(prefixes) + len(new) + 1 > node_limit:
                continue
            prefixes |= new
            seen[w] = w
            words.append(w)
    lines = [w + b" " + str(max(1, counts[lower(w)])).encode() + b"\n" for w in words]
    lines.sort(key=key)
    with open(out, "wb") as f:
        f.writelines(lines)
    print("count_words: %d words, %d nodes, %d used by the texts" %
          (len(lines), len(prefixes) + 1, sum(1 for w in words if counts[lower(w)] > 0)), file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1:])
