#!/usr/bin/python3
"""Scanning in the real program under Xvfb: "мама мыла раму" typed with one switch (Return alone, sent with
xdotool) and then with two (Space moves the mark, Return picks), each word taken from the list, and the
program closed with ВЫХОД; and the scanning set (data/scan) at a fast pace, closed with ВЫХОД by one switch
a few times over, each time with exit status 0 and nothing on standard error. Every press is timed by
watching the mark over the accessibility bus: the focused key's name (a marked row is read as "Ряд N: its
keys") or the list's selected word; nothing sleeps.
Usage: scan_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER
"""
import contextlib
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import SHIPPED_LAYOUTS, TITLE, make_work_folder, read_layouts, spoken  # noqa: E402
from checks import E2EError, check, check_equal, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

STEP_MS = 1000  # the one-switch pace the test runs at: the default
SCAN_SET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "scan")
FAST_STEP_MS = 500  # the scanning set's runs: fast, yet slow enough to see each mark over the bus on a busy machine
EXIT_RUNS = 3
PHRASE = "мама мыла раму"
SELECT, NEXT = "Return", "space"


class Scanning:
    """One run of the program with scanning on, and the switches that drive it."""

    def __init__(self, xsession, binary, folder, mode, layouts=SHIPPED_LAYOUTS, args=(f"--step={STEP_MS}",),
                 env=None):
        self.x, self.mode = xsession, mode
        self.binary, self.folder = binary, folder
        self.layout = read_layouts(layouts)[0]
        self.names = [layout.name for layout in read_layouts(layouts)]
        self.program = xsession.launch([binary, f"--scan={mode}", *args], folder, os.path.join(folder, "fivekeys"),
                                       env)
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


    def exit_with_one_switch(self):
        """Picks ВЫХОД, its row and then the key, each once the clock has marked it, and returns the exit
        status. A press that reaches the program after the mark has moved on picks something else, which
        the clock then passes: the row is waited for again."""
        cell = next(cell for cell, c in self.layout.cells.items() if c == "ВЫХОД")
        row = self.row_reading(cell[0])
        for _ in range(10):
            wait_equal(self.program.focused_button, row, f"row {cell[0] + 1} marked", timeout=60)
            self.x.keys(SELECT, delay=0)
            try:
                wait_equal(self.program.focused_button, "ВЫХОД", "ВЫХОД marked", timeout=10)
            except E2EError:
                continue
            self.x.keys(SELECT, delay=0)
            try:
                return self.program.wait_exit(timeout=5)
            except E2EError:
                continue
        raise E2EError("ВЫХОД was never picked")


def start_scanning_set(xsession, binary, folder, name):
    """One switch at a fast pace on a copy of the scanning set, with a runtime folder of its own (without
    one Qt warns on standard error)."""
    work = os.path.join(folder, name)
    shutil.copytree(SCAN_SET, work)
    runtime = os.path.join(folder, name + "-runtime")
    os.mkdir(runtime, 0o700)
    args = (f"--step={FAST_STEP_MS}", f"--first={FAST_STEP_MS}", "--cycles=100")
    return Scanning(xsession, binary, work, "one", os.path.join(work, "set.inf"), args, {"XDG_RUNTIME_DIR": runtime})


@contextlib.contextmanager
def start(xsession, binary, folder, name):
    if "scanning_set" in name:
        s = start_scanning_set(xsession, binary, folder, name)
    else:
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


def exits_cleanly(s):
    """ВЫХОД picked by one switch ends the program: exit status 0, and not a line on standard error (the
    scan once took up the closed window's keys again, and Qt reported the exception that escaped)."""
    code = s.exit_with_one_switch()
    check(code == 0, f"exit code after ВЫХОД: {code}")
    check_equal(s.program.errors(), "", "standard error after ВЫХОД")


def test_one_switch_exits_the_scanning_set_cleanly(s, out_dir):
    exits_cleanly(s)
    for run in range(1, EXIT_RUNS):
        again = start_scanning_set(s.x, s.binary, os.path.dirname(s.folder), f"{os.path.basename(s.folder)}-{run}")
        try:
            exits_cleanly(again)
        finally:
            again.program.stop()


if __name__ == "__main__":
    run_suite("e2e_scan", (test_one_switch_types_the_phrase, test_two_switches_type_the_phrase,
                           test_one_switch_exits_the_scanning_set_cleanly), start)
