#!/usr/bin/python3
"""Scanning in the real program under Xvfb: "мама мыла раму" typed with one switch (Return alone, sent with
xdotool) and then with two (Space moves the mark, Return picks), each word taken from the list, and the
program closed with ВЫХОД. Every press is timed by watching the mark over the accessibility bus: the focused
key's name (a marked row is read as "Ряд N: its keys") or the list's selected word; nothing sleeps.
Usage: scan_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER
"""
import contextlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import SHIPPED_LAYOUTS, TITLE, make_work_folder, read_layouts, spoken  # noqa: E402
from checks import check, check_equal, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

STEP_MS = 1000  # the one-switch pace the test runs at: the default
PHRASE = "мама мыла раму"
SELECT, NEXT = "Return", "space"


class Scanning:
    """One run of the program with scanning on, and the switches that drive it."""

    def __init__(self, xsession, binary, folder, mode):
        self.x, self.mode = xsession, mode
        self.layout = read_layouts(SHIPPED_LAYOUTS)[0]
        self.names = [layout.name for layout in read_layouts(SHIPPED_LAYOUTS)]
        args = [f"--scan={mode}", f"--step={STEP_MS}"]
        self.program = xsession.launch([binary, *args], folder, os.path.join(folder, "fivekeys"))
        self.window = self.program.wait_window(TITLE)

    def row_reading(self, r):
        keys = [spoken(self.layout.cells[(r, c)], self.names) for c in range(self.layout.cols)
                if (r, c) in self.layout.cells]
        return f"Ряд {r + 1}: " + ", ".join(keys)

    def marked_word(self):
        items, selected, focused = self.program.list_box()
        return selected if focused else None

    def choose(self, read, want, what):
        """Picks `want` once `read` shows it marked: with one switch the clock brings it; with two, each
        `next` is pressed once the mark has moved on from the last one."""
        if self.mode == "two":
            for _ in range(40):
                now = read()
                if now == want:
                    break
                self.x.keys(NEXT)
                wait_for(lambda: read() != now, what=f"the mark to move on from {now!r}")
        wait_equal(read, want, what, timeout=60)
        self.x.keys(SELECT)

    def press(self, caption):
        cell = next(cell for cell, c in self.layout.cells.items() if c == caption)
        self.choose(self.program.focused_button, self.row_reading(cell[0]), f"row {cell[0] + 1} marked")
        self.choose(self.program.focused_button, spoken(caption, self.names), f"{caption!r} marked")

    def word(self, first_letter, word):
        self.press(first_letter)
        self.press("СЛОВА")
        wait_for(lambda: self.program.list_box()[2], what="the word list to have the focus")
        self.choose(self.marked_word, word, f"{word!r} marked in the list")
        wait_for(lambda: self.program.editor()["text"].endswith(word), what=f"{word!r} typed")


@contextlib.contextmanager
def start(xsession, binary, folder, name):
    work = make_work_folder(folder, name, dictionary=["мама", "мыла", "раму"])
    s = Scanning(xsession, binary, work, "one" if "one_switch" in name else "two")
    try:
        yield s
    finally:
        s.program.stop()


def types_the_phrase_and_exits(s, out_dir):
    for i, word in enumerate(PHRASE.split()):
        if i:
            s.press("Пробел")
        s.word(word[0], word)
    s.x.screenshot(s.window, os.path.join(out_dir, f"scan-{s.mode}.png"))
    check_equal(s.program.editor()["text"].split("\n")[-1], PHRASE, "the typed text")
    s.press("ВЫХОД")
    code = s.program.wait_exit()
    s.program.check_no_sanitizer_report()
    check(code == 0, f"exit code after ВЫХОД: {code}")


def test_one_switch_types_the_phrase(s, out_dir):
    types_the_phrase_and_exits(s, out_dir)


def test_two_switches_type_the_phrase(s, out_dir):
    types_the_phrase_and_exits(s, out_dir)


if __name__ == "__main__":
    run_suite("e2e_scan", (test_one_switch_types_the_phrase, test_two_switches_type_the_phrase), start)
