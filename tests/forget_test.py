#!/usr/bin/env python3
"""fivekeys --forget removes the learnt counts from the user's data folder and ends, without a display:
status 0 when they are gone (or were never there), 1 with one line on standard error when they cannot be
removed; nothing else in the folder is touched.
Usage: forget_test.py FIVEKEYS"""

import os
import subprocess
import sys
import tempfile

NAME = "learnt-counts.txt"


def make_file(folder):
    with open(os.path.join(folder, NAME), "w", encoding="utf-8") as f:
        f.write("мама 3\n")


def make_folder(folder):
    os.makedirs(os.path.join(folder, NAME, "inside"))


CASES = [
    # what stands there, exit status, whether the name is gone afterwards, why
    (make_file, 0, True, "the learnt file is removed"),
    (lambda folder: None, 0, True, "nothing learnt: forgotten already"),
    (make_folder, 1, False, "a folder in its place is no file of ours to empty: said, and left"),
]


def main():
    binary = sys.argv[1]
    failures = 0
    for make, status, gone, why in CASES:
        with tempfile.TemporaryDirectory() as home:
            folder = os.path.join(home, "fivekeys")
            os.makedirs(folder)
            with open(os.path.join(folder, "text.txt"), "w", encoding="utf-8") as f:
                f.write("текст\n")
            make(folder)
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env.update(XDG_DATA_HOME=home, LANG="C")
            r = subprocess.run([binary, "--forget"], capture_output=True, text=True, timeout=60, env=env)
            problems = []
            if r.returncode != status:
                problems.append("exit status %d, not %d" % (r.returncode, status))
            if os.path.exists(os.path.join(folder, NAME)) == gone:
                problems.append("the learnt counts are %s" % ("still there" if gone else "gone"))
            if not os.path.exists(os.path.join(folder, "text.txt")):
                problems.append("the kept text went with them")
            if (r.stderr.count("\n") == 1) != (status != 0) or r.stdout:
                problems.append("said %r on stdout, %r on stderr" % (r.stdout, r.stderr))
            for p in problems:
                print("FAIL (%s): %s" % (why, p))
                failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
