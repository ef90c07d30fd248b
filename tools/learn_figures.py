#!/usr/bin/env python3
"""What learning the user's words ([predict] learn) does to the presses per character on a text.

    learn_figures.py TOOL LAYOUTS DICTIONARY TEXT [COST OPTIONS...]

The text's first half (by lines) is learnt as the program learns it: each use of a word the dictionary
holds (a run of Cyrillic letters and inner hyphens, in any case) adds one to that word's count, a word it
lacks is never added. The second half is then counted by the cost tool (TOOL, build/tools/fivekeys-cost,
with --json --fold and the options given, such as --predict=cursor) with the dictionary as it is and with
the learnt counts added. Prints both, letter by letter and with the list.

    tools/learn_figures.py build/tools/fivekeys-cost data/fast/set.inf data/predict/dictionary.txt \\
        heldout.txt --predict=cursor"""
import json
import os
import re
import subprocess
import sys
import tempfile

WORD = re.compile(r"[а-яё]+(?:-[а-яё]+)*")
LINE = re.compile(rb"^([^ \t\r]+)(?:[ \t]+(\d+))?")
MAX_COUNT = 2**32 - 1  # the program's largest count: a sum past it stays there


def dictionary_word(line):
    m = re.match(r"[а-яёА-ЯЁ-]+", line.decode("cp1251", "replace"))
    return m.group(0).lower() if m else None


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    tool, layouts, dictionary, text = sys.argv[1:5]
    options = sys.argv[5:]
    lines = open(text, encoding="utf-8", errors="replace").read().split("\n")
    first, second = "\n".join(lines[: len(lines) // 2]), "\n".join(lines[len(lines) // 2 :])
    entries = open(dictionary, "rb").read().split(b"\n")
    first_line = {}  # a word on several lines: its count grows on the first, as the program's does
    for i, line in enumerate(entries):
        word = dictionary_word(line)
        if word:
            first_line.setdefault(word, i)
    learnt = {}
    for word in WORD.findall(first.lower()):
        if word in first_line:
            learnt[word] = learnt.get(word, 0) + 1
    for word, count in learnt.items():
        i = first_line[word]
        m = LINE.match(entries[i])
        old = int(m.group(2)) if m.group(2) else 1
        entries[i] = m.group(1) + b" " + str(min(old + count, MAX_COUNT)).encode()
    with tempfile.TemporaryDirectory() as folder:
        after = os.path.join(folder, "dictionary.txt")
        with open(after, "wb") as f:
            f.write(b"\n".join(entries))
        rest = os.path.join(folder, "second-half.txt")
        with open(rest, "w", encoding="utf-8") as f:
            f.write(second)

        def figures(dic):
            out = subprocess.run([tool, "--json", "--fold", *options, layouts, dic, rest], capture_output=True,
                                 check=True).stdout
            r = json.loads(out)
            return r["characters"], r["letters"]["presses"] / r["characters"], r["withList"]["presses"] / r["characters"]

        chars, letters, with_list = figures(dictionary)
        _, letters_after, with_list_after = figures(after)
    print("%s: %d characters in the second half, %d uses of %d words learnt from the first; letters %.3f -> %.3f,"
          " with the list %.3f -> %.3f" % (os.path.basename(text), chars, sum(learnt.values()), len(learnt), letters,
                                           letters_after, with_list, with_list_after))


if __name__ == "__main__":
    main()
