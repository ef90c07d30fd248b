#!/usr/bin/env python3
"""Keeping the text, through the real program under Xvfb: a kill at any moment leaves a whole text the
editor showed; the end of the program (SIGTERM, SIGINT, SIGHUP, ВЫХОД) writes the last one; a last save
that fails puts the text in a file of its own, says where on standard error and ends with status 3; a
second program saving to the same file keeps its text apart and says so; --print gives the text on
standard output; --clipboard leaves it with the desktop's clipboard manager.

Usage: keep_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER"""

import contextlib
import glob
import os
import random
import shutil
import signal
import stat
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

    def launch(self, *args, name="fivekeys", env=None):
        program = self.x.launch([self.binary, *args], self.folder, os.path.join(self.folder, name), env)
        program.wait_window(TITLE)
        wait_for(lambda: program.focused_button(), what="the focus on the first key")
        return program

    def launch_another(self, *args, name):
        """A second program while one runs: its window is found by its process, not by the shared title."""
        program = self.x.launch([self.binary, *args], self.folder, os.path.join(self.folder, name))
        out = self.x.xdotool("search", "--sync", "--all", "--onlyvisible", "--pid", str(program.proc.pid), "--name",
                             TITLE)
        program.window = out.split()[0]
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


def close_box(s, program):
    """Closes the program's error box with Enter, given to the box's own X window."""
    windows = s.x.xdotool("search", "--onlyvisible", "--pid", str(program.proc.pid)).split()
    box = [w for w in windows if w != program.window]
    check(box, f"the box as an X window of its own: {windows}")
    s.x.xdotool("windowfocus", "--sync", box[0])
    s.x.keys("Return")
    wait_for(lambda: not program.nodes("alert"), what="the box to close")


def test_a_last_save_that_fails_is_kept_apart(s, out_dir):
    """The save path becomes a folder while the program runs, or names a FIFO from the start: at the end
    the text is in a dated file of its own in the data folder, standard error names both, the exit
    status is 3, and the FIFO is still a FIFO."""
    def become_a_folder():
        os.remove(s.kept)
        os.mkdir(s.kept)

    def refused_at_once(program, path):
        wait_for(lambda: bool(program.nodes("alert")), what="the box that says the FIFO is refused")
        said = " ".join(program.labels())
        check(path in said and "FIFO" in said, f"the box names the FIFO: {said!r}")
        close_box(s, program)

    cases = [("a folder", s.kept, become_a_folder), ("a FIFO", os.path.join(s.folder, "kept.fifo"), refused_at_once)]
    os.mkfifo(cases[1][1])
    for number, (kind, path, meanwhile) in enumerate(cases):
        data = os.path.join(s.folder, f"data-{number}")
        program = s.launch(f"--save={path}", "--save-delay=60000", name=f"failing-{number}",
                           env={"XDG_DATA_HOME": data})
        s.x.keys("Return")
        wait_equal(lambda: program.editor()["text"].rstrip("\n"), START + "\nа", f"{kind}: typed")
        if kind == "a folder":
            wait_for(lambda: os.path.exists(path), what="the first change written at once")
            meanwhile()
        else:
            meanwhile(program, path)
        s.x.xdotool("windowfocus", "--sync", program.window)
        s.x.keys("Return")  # not saved before the end: the save delay is a minute
        wait_equal(lambda: program.editor()["text"].rstrip("\n"), START + "\nаа", f"{kind}: typed again")
        program.proc.send_signal(signal.SIGTERM)
        check_equal(program.wait_exit(), 3, f"{kind}: the exit status")
        rescued = glob.glob(os.path.join(data, "fivekeys", "kept-*.*"))
        check_equal(len(rescued), 1, f"{kind}: rescue files in the data folder: {rescued}")
        said = program.errors()
        check(path in said and rescued[0] in said, f"{kind}: standard error names the file and the rescue: {said!r}")
        with open(rescued[0], "rb") as f:
            check_equal(f.read().decode("cp1251"), START + "\nаа", f"{kind}: the rescued text, as text.txt is written")
    check(stat.S_ISFIFO(os.stat(cases[1][1]).st_mode), "the FIFO is still a FIFO")


def test_a_continued_text_gets_no_line_end_nobody_typed(s, out_dir):
    """text.txt ends without a line end; continued and saved, the file is text.txt's bytes and the letter."""
    with open(os.path.join(s.folder, "text.txt"), "wb") as f:
        f.write(START.encode("cp1251"))
    program = s.launch(f"--save={s.kept}", "--continue=on", name="continued")
    s.x.keys("Return")
    wait_equal(lambda: program.editor()["text"], START + "а", "typed on the last line")
    program.proc.send_signal(signal.SIGTERM)
    check_equal(program.wait_exit(), 0, "the exit status")
    with open(s.kept, "rb") as f:
        check_equal(f.read(), (START + "а").encode("cp1251"), "the kept file")


def test_two_programs_on_one_file_keep_both_texts(s, out_dir):
    """The second program to save to a file says so in its start-up's box and saves to a file of its own
    beside it; both texts are there at the end."""
    args = [f"--save={s.kept}", "--save-delay=100", "--continue=on"]
    first = s.launch(*args, name="first")
    s.x.keys("Return")
    wait_equal(lambda: first.editor()["text"].rstrip("\n"), START + "\nа", "the first program's text")
    second = s.launch_another(*args, name="second")
    wait_for(lambda: bool(second.nodes("alert")), what="the second program's box")
    said = " ".join(second.labels())
    check("другая запущенная программа" in said and s.kept in said, f"the box names the file: {said!r}")
    close_box(s, second)
    wait_for(lambda: second.focused_button(), what="the focus on the second program's first key")
    s.x.xdotool("windowfocus", "--sync", second.window)
    s.x.keys("Right", "Return")
    wait_equal(lambda: second.editor()["text"].rstrip("\n"), START + "\nаб", "the second program's text")
    for program in (second, first):
        program.proc.send_signal(signal.SIGTERM)
        check_equal(program.wait_exit(), 0, "the exit status")
    apart = [p for p in glob.glob(os.path.join(s.folder, "kept-*.txt"))]
    check_equal(len(apart), 1, f"files of their own beside kept.txt: {apart}")
    check(apart[0] in said, f"the box named the second program's file: {said!r}")
    check_equal(s.kept_text().replace("\r", ""), START + "\nа", "the first program's file")
    with open(apart[0], "rb") as f:
        check_equal(f.read().decode("cp1251").replace("\r", ""), START + "\nаб", "the second program's file")
    check_equal(glob.glob(os.path.join(s.folder, "*.lock")), [], "the locks went with the programs")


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
                           test_a_last_save_that_fails_is_kept_apart, test_a_continued_text_gets_no_line_end_nobody_typed,
                           test_two_programs_on_one_file_keep_both_texts,
                           test_the_clipboard_outlives_the_program, test_a_kill_at_any_moment_leaves_a_whole_text),
              start)
