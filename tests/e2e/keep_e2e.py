#!/usr/bin/env python3
"""Keeping the text, through the real program under Xvfb: a kill at any moment leaves a whole text the
editor showed; the end of the program (SIGTERM, SIGINT, SIGHUP, ВЫХОД) writes the last one; --print
gives it on standard output; --clipboard leaves it with the desktop's clipboard manager.

Usage: keep_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER"""

import contextlib
import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import SHIPPED_LAYOUTS  # noqa: E402
from checks import check, check_equal, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

TITLE = "Набор текста пятью клавишами"
START = "Текст:"
KILL_SECONDS = 40    # the kill test's bound
PRESS_EVERY = 0.02   # s between xdotool's presses: as fast as the window takes them
SAVE_DELAY = 200     # ms


class Subject:
    def __init__(self, session, binary, folder):
        self.x, self.binary, self.folder = session, binary, folder
        self.kept = os.path.join(folder, "kept.txt")

    def launch(self, *args, name="fivekeys"):
        program = self.x.launch([self.binary, *args], self.folder, os.path.join(self.folder, name))
        program.wait_window(TITLE)
        wait_for(lambda: program.focused_button(), what="the focus on the first key")
        return program

    def kept_text(self):
        with open(self.kept, "rb") as f:
            return f.read().decode("cp1251")

    def leftovers(self):
        return glob.glob(os.path.join(self.folder, ".kept.txt.fivekeys-*"))


def test_a_kill_at_any_moment_leaves_a_whole_text(s, out_dir):
    """Typing "а" over and over at full speed, killed with SIGKILL at random moments: the kept file always
    holds the start text and some number of "а", never fewer than before the kill's round, and the next
    start leaves no temporary file behind."""
    rng = random.Random(20261217)
    args = [f"--save={s.kept}", f"--save-delay={SAVE_DELAY}", "--continue=on"]
    letters, states, losses, kills = 0, set(), [], 0
    began = time.monotonic()
    while time.monotonic() - began < KILL_SECONDS:
        program = s.launch(*args, name=f"kill-{kills}")
        check_equal(s.leftovers(), [], f"temporary files at start {kills}")
        typing = subprocess.Popen(["xdotool", "key", "--delay", str(int(PRESS_EVERY * 1000))] + ["Return"] * 400,
                                  env=s.x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start = time.monotonic()
        time.sleep(rng.uniform(0.05, 2.0))
        program.proc.send_signal(signal.SIGKILL)
        killed = time.monotonic() - start
        program.proc.wait()
        typing.kill()
        typing.wait()
        s.x.xdotool("keyup", "Return")  # killed between a press and its release, the key would stay down
        kills += 1
        text = s.kept_text() if os.path.exists(s.kept) else START + "\n"
        body = text.replace("\r", "")
        check(body.startswith(START + "\n") and set(body[len(START) + 1:]) <= {"а"},
              f"kill {kills}: the kept file holds {text!r}, which the editor never showed")
        count = len(body) - len(START) - 1
        check(count >= letters, f"kill {kills}: {count} letters kept, fewer than the {letters} of the last round")
        states.add(count)
        losses.append(max(0, int(killed / PRESS_EVERY) - (count - letters)))
        letters = count
    program = s.launch(*args, name="after")
    check_equal(s.leftovers(), [], "temporary files after the last kill")
    wait_equal(lambda: program.editor()["text"].rstrip("\n"), START + "\n" + "а" * letters, "the continued text")
    program.stop()
    print(f"kills: {kills}; distinct kept states: {len(states)}; letters kept at the end: {letters}; "
          f"largest loss: about {max(losses)} presses (sent before the kill, not in the file; "
          f"save delay {SAVE_DELAY} ms, a press every {PRESS_EVERY * 1000:.0f} ms)")


def test_the_end_writes_the_last_text(s, out_dir):
    """With a long save delay nothing is written while typing; the end writes it, however it comes."""
    ends = [("SIGTERM", lambda p: p.proc.send_signal(signal.SIGTERM)),
            ("SIGINT", lambda p: p.proc.send_signal(signal.SIGINT)),
            ("SIGHUP", lambda p: p.proc.send_signal(signal.SIGHUP))]
    for number, (name, end) in enumerate(ends, start=1):
        with contextlib.suppress(FileNotFoundError):
            os.remove(s.kept)
        program = s.launch(f"--save={s.kept}", "--save-delay=60000", "--continue=on", name=name)
        s.x.keys(*["Return"] * number)
        wait_equal(lambda: program.editor()["text"].rstrip("\n"), START + "\n" + "а" * number, f"{name}: typed")
        end(program)
        check_equal(program.wait_exit(), 0, f"{name}: the exit status")
        check_equal(s.kept_text().replace("\r", ""), START + "\n" + "а" * number, f"{name}: the kept text")


def test_print_gives_the_text_on_standard_output(s, out_dir):
    program = s.launch("--print", name="print")
    s.x.keys("Return", "Right", "Return")
    wait_equal(lambda: program.editor()["text"].rstrip("\n"), START + "\nаб", "typed")
    program.proc.send_signal(signal.SIGTERM)
    check_equal(program.wait_exit(), 0, "the exit status")
    with open(os.path.join(s.folder, "print.out"), "rb") as f:
        check_equal(f.read(), (START + "\nаб").encode("utf-8"), "standard output: the text, UTF-8, LF, nothing else")


def test_the_clipboard_outlives_the_program(s, out_dir):
    """With a clipboard manager running, the text is on the clipboard after the program has gone."""
    manager_binary = shutil.which("parcellite")
    check(manager_binary and shutil.which("xclip"), "parcellite and xclip are needed")
    manager = subprocess.Popen([manager_binary, "-n"], env=s.x.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        program = s.launch("--clipboard=on", name="clipboard")
        s.x.keys("Return", "Right", "Return")
        wait_equal(lambda: program.editor()["text"].rstrip("\n"), START + "\nаб", "typed")
        program.proc.send_signal(signal.SIGTERM)
        check_equal(program.wait_exit(), 0, "the exit status")

        def clipboard():
            result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=s.x.env, capture_output=True,
                                    timeout=10)
            return result.stdout.decode("utf-8", "replace")
        wait_equal(clipboard, START + "\nаб", "the clipboard after the program has gone")
    finally:
        manager.terminate()
        manager.wait()


@contextlib.contextmanager
def start(session, binary, folder, name):
    work = os.path.join(folder, name)
    os.makedirs(work)
    shutil.copy(SHIPPED_LAYOUTS, os.path.join(work, "set.inf"))
    with open(os.path.join(work, "dictionary.txt"), "w", encoding="cp1251") as f:
        f.write("мама\n")
    with open(os.path.join(work, "text.txt"), "w", encoding="cp1251", newline="\n") as f:
        f.write(START + "\n")
    yield Subject(session, binary, work)


if __name__ == "__main__":
    run_suite("e2e_keep", (test_print_gives_the_text_on_standard_output, test_the_end_writes_the_last_text,
                           test_the_clipboard_outlives_the_program, test_a_kill_at_any_moment_leaves_a_whole_text),
              start)
