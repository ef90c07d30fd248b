#!/usr/bin/env python3
"""Each manual page lists every option its program's --help lists: fivekeys(1) in English and Russian,
fivekeys-cost(1). Usage: manual_options_test.py FIVEKEYS FIVEKEYS_COST SOURCE_DIR"""

import os
import re
import subprocess
import sys


def help_options(binary):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=60, check=True).stdout
    return set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", out))


def page_options(path):
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("\\-", "-")
    return set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", text))


def main():
    fivekeys, cost, source = sys.argv[1:4]
    pages = {fivekeys: ["man/fivekeys.1.in", "man/ru/fivekeys.1.in"], cost: ["man/fivekeys-cost.1.in"]}
    failed = passed = 0
    for binary, sources in pages.items():
        wanted = help_options(binary)
        if len(wanted) < 3:
            print(f"FAIL {binary} --help lists only {sorted(wanted)}")
            failed += 1
        for page in sources:
            missing = wanted - page_options(os.path.join(source, page))
            if missing:
                print(f"FAIL {page} leaves out {' '.join(sorted(missing))}")
                failed += 1
            else:
                print(f"ok   {page}: all {len(wanted)} options of {os.path.basename(binary)} --help")
                passed += 1
    print(f"manual_options: {passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
