#!/usr/bin/python3
"""Prediction in the real program under Xvfb, on a small counted dictionary: "мама мыла раму" typed with
the five keys and --predict-cursor=on along the typing-cost tool's presses (--predict=cursor), and with one
switch and --predict-scan=3, each pick sent when the accessibility bus shows the wanted key marked: one of
the likeliest keys marked first, or the rows and keys as always.
Usage: predict_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER, with FIVEKEYS_COST naming the fivekeys-cost binary.
"""
import contextlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check_equal, wait_equal  # noqa: E402
from layout_e2e import KEY_NAMES, Subject, autorepeat_off, cheapest_presses, units  # noqa: E402
from program_e2e import SHIPPED_LAYOUTS, TITLE  # noqa: E402
from runner import run_suite  # noqa: E402
from scan_e2e import Scanning  # noqa: E402

PHRASE = "мама мыла раму"
COUNTS = {"мама": 5, "мыла": 3, "мыло": 2, "раму": 2, "рама": 1}
GUESSES = 3


def ranked_next(prefix):
    """The characters that may come next after `prefix`, the likeliest first, as the program weighs them:
    each letter by the counts of the words it leads to, the word's end (a space) by the word's own count;
    equal weights in the alphabet's order (ё after е), the word's end after the letters."""
    weights = {}
    for word, count in COUNTS.items():
        if word.startswith(prefix) and len(word) > len(prefix):
            weights[word[len(prefix)]] = weights.get(word[len(prefix)], 0) + count
    order = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя-"
    ranked = sorted(weights, key=lambda c: (-weights[c], order.index(c)))
    if prefix and prefix in COUNTS:
        ranked.append(" ")
        ranked.sort(key=lambda c: -(weights.get(c) or COUNTS[prefix]))
    return ranked


def caption(c):
    return "Пробел" if c == " " else c


def make_folder(folder, name):
    work = os.path.join(folder, name)
    os.makedirs(work)
    with open(SHIPPED_LAYOUTS, "rb") as f, open(os.path.join(work, "set.inf"), "wb") as out:
        out.write(f.read())
    with open(os.path.join(work, "dictionary.txt"), "w", encoding="cp1251", newline="\n") as f:
        f.write("".join(f"{w} {n}\n" for w, n in sorted(COUNTS.items())))
    open(os.path.join(work, "text.txt"), "w").close()
    return work


@contextlib.contextmanager
def start(session, binary, folder, name):
    work = make_folder(folder, name)
    if "one_switch" in name:
        s = Scanning(session, binary, work, "one", args=("--step=1200", "--first=2500", f"--predict-scan={GUESSES}"))
    else:
        program = session.launch([binary, "--predict-cursor=on"], work, os.path.join(work, "fivekeys"))
        s = Subject(session, program, program.wait_window(TITLE), work, SHIPPED_LAYOUTS)
        wait_equal(program.focused_button, "а", "the first key has the focus")
    try:
        yield s
    finally:
        s.program.stop()


def test_five_keys_type_along_the_predicting_cursor(s, out_dir):
    """Word by word along the tool's presses; before each word the cursor must wait on the likeliest first
    letter, which is where the tool's presses for it start."""
    lines, _ = cheapest_presses(s.folder, PHRASE, ("--predict=cursor",))
    parts = units(PHRASE)
    check_equal(len(lines), len(parts), "lines of presses, one per word")
    autorepeat_off(s.x)
    for i, line in enumerate(lines):
        if i:
            wait_equal(s.program.focused_button, caption(ranked_next("")[0]), f"the likeliest first letter before word {i + 1}")
        s.x.keys(*[KEY_NAMES[name] for name in line])
        wait_equal(lambda: s.program.editor()["text"], "".join(parts[:i + 1]), f"the text after word {i + 1}")
    s.x.screenshot(s.window, os.path.join(out_dir, "predict-cursor.png"))
    s.program.check_no_sanitizer_report()


def test_one_switch_takes_the_likeliest_keys_first(s, out_dir):
    typed = ""
    guessed = 0
    for c in PHRASE:
        word = typed.split(" ")[-1]
        guesses = [caption(g) for g in ranked_next(word)[:GUESSES]] if typed else []
        if caption(c) in guesses:
            s.choose(s.program.focused_button, caption(c), f"{c!r} marked among the likeliest")
            guessed += 1
        else:
            s.press(caption(c))
        typed += c
        wait_equal(lambda: s.program.editor()["text"], typed, f"{typed!r} typed")
    check_equal(guessed >= len(PHRASE) // 2, True, f"picks among the likeliest ({guessed} of {len(PHRASE)})")
    s.x.screenshot(s.window, os.path.join(out_dir, "predict-scan.png"))
    s.program.check_no_sanitizer_report()


if __name__ == "__main__":
    run_suite("e2e_predict", (test_five_keys_type_along_the_predicting_cursor,
                              test_one_switch_takes_the_likeliest_keys_first), start)
