#!/usr/bin/env python3
"""Each manual page lists every option its program's --help lists: fivekeys(1) in English and Russian,
fivekeys-cost(1). fivekeys' --help is read in both languages: English under LANG=C, Russian under a
Russian locale, the same options in both, every line of the Russian one translated.
Usage: manual_options_test.py FIVEKEYS FIVEKEYS_COST SOURCE_DIR"""

import os
import re
import subprocess
import sys

OPTION = r"(?<![\w-])--[a-z][a-z0-9-]*"


def russian_environment():
    """LANG=ru_RU.UTF-8 where the system has that locale; else LANGUAGE=ru over C.UTF-8, which gettext
    honours as well (scripts/deps.sh generates the locale)."""
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True, timeout=60).stdout.lower().split()
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    if "ru_ru.utf8" in names:
        return dict(env, LANG="ru_RU.UTF-8")
    print("note: no ru_RU.UTF-8 locale here; Russian through LANGUAGE=ru")
    return dict(env, LANG="C.UTF-8", LANGUAGE="ru")


def english_environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    return dict(env, LANG="C")


def help_text(binary, env=None):
    return subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=60, check=True,
                          env=env).stdout


def help_options(text):
    return set(re.findall(OPTION, text))


def described(text):
    """Each option line's option and what it says of it (a description may stand on the next line)."""
    lines = text.splitlines()
    found = {}
    for i, line in enumerate(lines):
        m = re.match(r"  (--[a-z][a-z0-9-]*)\S*\s*(.*)$", line)
        if m:
            found[m.group(1)] = m.group(2) or (lines[i + 1].strip() if i + 1 < len(lines) else "")
    return found


def page_options(path):
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("\\-", "-")
    return set(re.findall(OPTION, text))


def main():
    fivekeys, cost, source = sys.argv[1:4]
    english, russian = help_text(fivekeys, english_environment()), help_text(fivekeys, russian_environment())
    failed = passed = 0

    def expect(ok, what):
        nonlocal failed, passed
        print(("ok   " if ok else "FAIL ") + what)
        if ok:
            passed += 1
        else:
            failed += 1

    expect(english.startswith("Usage:"), "fivekeys --help under LANG=C is English")
    expect(russian.startswith("Использование:"), "fivekeys --help under a Russian locale is Russian")
    expect(help_options(english) == help_options(russian), "both languages list the same options")
    en, ru = described(english), described(russian)
    same = sorted(o for o in en if o in ru and en[o] == ru[o] and re.search(r"[a-z]{3}", en[o]))
    expect(not same, "every option's line is translated" + (f"; not: {' '.join(same)}" if same else ""))

    pages = {fivekeys: (english, ["man/fivekeys.1.in", "man/ru/fivekeys.1.in"]),
             cost: (help_text(cost), ["man/fivekeys-cost.1.in"])}
    for binary, (text, sources) in pages.items():
        wanted = help_options(text)
        expect(len(wanted) >= 3, f"{os.path.basename(binary)} --help lists {len(wanted)} options")
        for page in sources:
            missing = wanted - page_options(os.path.join(source, page))
            expect(not missing, f"{page}: all {len(wanted)} options of {os.path.basename(binary)} --help"
                   + (f"; it leaves out {' '.join(sorted(missing))}" if missing else ""))
    print(f"manual_options: {passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
