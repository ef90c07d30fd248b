#!/usr/bin/python3
"""The fast layouts and the scanning set in the real program, typed with real keys along the typing-cost
tool's presses.

Usage: layout_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER, with FIVEKEYS_COST naming the fivekeys-cost binary.

The program starts on data/layouts/fast.inf, unchanged, as its set.inf with a small dictionary, then on
the fast set (data/fast: its set.inf and its own dictionary, unchanged), then on the scanning set
(data/scan) with two switches. The tool prints the cheapest presses (or scan steps) for a phrase there;
xdotool presses them in a private X server; the editor, read through the accessibility bus, must then
hold exactly the phrase, and the tool's count must be what was pressed.
"""

import contextlib
import ctypes
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from checks import check, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

TITLE = "Набор текста пятью клавишами"
HERE = os.path.dirname(os.path.abspath(__file__))
FAST_LAYOUT = os.path.join(HERE, "..", "..", "data", "layouts", "fast.inf")
FAST_SET = os.path.join(HERE, "..", "..", "data", "fast")
SCAN_SET = os.path.join(HERE, "..", "..", "data", "scan")
DICTIONARY = ["мама", "мыла", "раму", "привет", "приветствие", "кто-то", "сказал", "Москва"]
PHRASE = "Мама мыла раму а кто-то в Москве сказал приветствие "
# Words of the fast set's own dictionary, some long enough that the list pays.
SET_PHRASE = "Счастье приходит к тому кто умеет ждать и терпеливо работать "
LETTERS = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ-"
# The tool's names of presses, and of scan steps with two switches (next is Space, select Return).
KEY_NAMES = {"Left": "Left", "Up": "Up", "Right": "Right", "Down": "Down", "Enter": "Return",
             "Next": "space", "Select": "Return"}


def cheapest_presses(folder, text, options=()):
    """The tool's presses for `text` on the folder's set.inf and dictionary, as xdotool key names."""
    phrase = os.path.join(folder, "phrase.txt")
    with open(phrase, "w", encoding="utf-8") as f:
        f.write(text)
    tool = os.environ.get("FIVEKEYS_COST")
    check(tool and os.access(tool, os.X_OK), "FIVEKEYS_COST must name the fivekeys-cost binary")
    args = [tool, *options, os.path.join(folder, "set.inf"), os.path.join(folder, "dictionary.txt"), phrase]
    keys = subprocess.run(args + ["--keys"], capture_output=True, text=True, timeout=120, check=True).stdout
    figures = subprocess.run(args + ["--json"], capture_output=True, text=True, timeout=120, check=True).stdout
    presses = [KEY_NAMES[name] for name in keys.split()]
    check(f'"withList": {{"presses": {len(presses)},' in figures, "the tool's count is not the presses it prints")
    check(not re.search(r'"wordsFromList": 0\b', figures), "the cheapest presses take no word from the list")
    return [line.split() for line in keys.splitlines()], len(presses)


class Subject:
    def __init__(self, session, program, window, folder, layouts):
        self.x = session
        self.program = program
        self.window = window
        self.folder = folder
        self.layouts = layouts


def units(text):
    """The text as the tool prints its presses: a run of letters and the non-letters after it, a line each."""
    return re.findall(f"[{LETTERS}]*[^{LETTERS}]*", text)[:-1]


def autorepeat_off(x):
    """On a loaded machine xdotool can hold a key past the repeat delay, and a repeated Enter types again.
    This test presses keys and never holds one."""
    x11 = xsession.x11_library()
    x11.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(f":{x.display}".encode())
    check(dpy, "cannot open the display")
    try:
        x11.XAutoRepeatOff(dpy)
        x11.XSync(dpy, 0)
    finally:
        x11.XCloseDisplay(dpy)


def first_key(layouts_file):
    """The caption of the first key of the file's first layout: the key that has the focus at start."""
    with open(layouts_file, encoding="cp1251", newline="\n") as f:
        lines = f.read().split("\n")
    count = int(lines[0])
    first = lines[1 + count + 1][:1]
    return "Пробел" if first == " " else first


@contextlib.contextmanager
def start(session, binary, folder, name):
    """The fast layout with a small dictionary, or, for a test of the fast set, the set's own two files.
    The initial text is left empty in both, so that the editor holds only what the keys typed."""
    work = os.path.join(folder, name)
    os.makedirs(work)
    scanning = "scan_set" in name
    if "fast_set" in name or scanning:
        layouts = os.path.join(SCAN_SET if scanning else FAST_SET, "set.inf")
        shutil.copy(os.path.join(os.path.dirname(layouts), "dictionary.txt"), os.path.join(work, "dictionary.txt"))
    else:
        layouts = FAST_LAYOUT
        with open(os.path.join(work, "dictionary.txt"), "w", encoding="cp1251", newline="\n") as f:
            f.write("\n".join(DICTIONARY) + "\n")
    shutil.copy(layouts, os.path.join(work, "set.inf"))
    open(os.path.join(work, "text.txt"), "w").close()
    program = session.launch([binary, *(["--scan=two"] if scanning else [])], work, os.path.join(work, "fivekeys"))
    try:
        window = program.wait_window(TITLE)
        if scanning:  # the scan has begun: the top row is marked, read as its keys on its first key
            wait_for(lambda: (program.focused_button() or "").startswith(f"Ряд 1: {first_key(layouts)},"),
                     what="the top row marked")
        else:
            wait_equal(program.focused_button, first_key(layouts), "the first key of the layouts has the focus")
        yield Subject(session, program, window, work, layouts)
    finally:
        program.stop()


def type_along_the_tool(s, out_dir, text, limit, shot, options=()):
    lines, count = cheapest_presses(s.folder, text, options)
    check(count < limit * len(text), f"{count} presses for {len(text)} characters is not a fast layout")
    parts = units(text)
    check(len(parts) == len(lines), f"{len(lines)} lines of presses for {len(parts)} words")
    autorepeat_off(s.x)
    for i, line in enumerate(lines):
        s.x.keys(*[KEY_NAMES[name] for name in line])
        wait_equal(lambda: s.program.editor()["text"], "".join(parts[:i + 1]), f"the text after word {i + 1}")
    s.x.screenshot(s.window, os.path.join(out_dir, shot))
    s.program.check_no_sanitizer_report()


def test_types_a_phrase_on_the_fast_layout(s, out_dir):
    type_along_the_tool(s, out_dir, PHRASE, 2.9, "fast-layout.png")


def test_types_a_phrase_on_the_fast_set(s, out_dir):
    type_along_the_tool(s, out_dir, SET_PHRASE, 2.9, "fast-set.png")


def test_scans_a_phrase_on_the_scan_set(s, out_dir):
    # The example layout takes about 7 scan steps a character; the set, with its list, far fewer.
    type_along_the_tool(s, out_dir, SET_PHRASE, 4.5, "scan-set.png", ["--scan=two"])


if __name__ == "__main__":
    run_suite("layout_e2e", [test_types_a_phrase_on_the_fast_layout, test_types_a_phrase_on_the_fast_set,
                             test_scans_a_phrase_on_the_scan_set], start)
