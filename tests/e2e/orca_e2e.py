#!/usr/bin/python3
"""A real screen reader follows the program: Orca runs in the same private X session with its debug log on,
real keys type a letter, move the focus, switch the layout and choose a word, and the script shows what
Orca would have spoken for each step (its "SPEECH OUTPUT" log lines), then checks the essentials.

Usage: orca_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER

Needs Debian's `orca` (scripts/deps.sh installs it); no sound device or speech engine is needed, since Orca
logs what it would say. Without orca the script says so and exits with 77, which CTest reports as skipped.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import E2EError, wait_for  # noqa: E402
from xsession import XSession, stop_process, whole_lines  # noqa: E402

TITLE = "Набор текста пятью клавишами"
LAYOUTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "set.inf")
DICTIONARY = ["привет", "привал", "при", "мама"]
# Orca as installed, with four changes for a private session: its debug log is written line by line (it is
# block-buffered otherwise, and a step's speech would show only steps later); it neither looks for nor stops
# other Orcas of the same user (they speak for other sessions, and stopping them is not ours to do); it
# keeps the interpreter's process name, so that they do not find it either; and it finds no speech
# service's library, so that it only logs what it would say: with speech-dispatcher installed it would
# start the user's own service, which has no sound device here, and wait on it between events.
ORCA = """
import builtins, sys
sys.modules["speechd"] = None
log = sys.argv[-1]
plain_open = builtins.open
def line_open(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return plain_open(file, mode, buffering=1, encoding="utf-8")
    return plain_open(file, mode, *args, **kwargs)
builtins.open = line_open
sys.argv[0] = "orca"
launcher = {"__name__": "orca_launcher", "__file__": "/usr/bin/orca"}
with plain_open("/usr/bin/orca", encoding="utf-8") as f:
    exec(compile(f.read(), "/usr/bin/orca", "exec"), launcher)
launcher["otherOrcas"] = lambda: []
launcher["cleanup"] = lambda sigval: None
launcher["setProcessName"] = lambda name: False
sys.exit(launcher["main"]())
"""
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")


class OrcaLog:
    def __init__(self, path):
        self.path = path
        self.seen = 0

    def spoken(self):
        """What Orca has spoken since the last call."""
        lines = whole_lines(self.path)
        new, self.seen = lines[self.seen:], len(lines)
        return [m.group(1) for m in map(SPEECH.search, new) if m]


def step(session, log, what, keys, expect):
    """Presses the keys, waits until Orca has said something containing `expect`, returns what it said."""
    log.spoken()
    session.keys(*keys, delay=500)
    said = []

    def heard():
        said.extend(log.spoken())
        return any(expect in line for line in said)

    try:
        wait_for(heard, timeout=30, what=f"Orca to say {expect!r}")
    finally:
        time.sleep(1.0)  # whatever follows the expected line belongs to this step too
        said.extend(log.spoken())
        print(f"{what} ({' '.join(keys)}):")
        for line in said:
            print(f"    {line!r}")
    return said


def check_said(said, failures):
    """What must and must not have been spoken over the whole walk."""
    for phrase in ("б push button", "Стереть push button", "Раскладка Прописные push button", "Слова: 3"):
        if not any(phrase in line for line in said):
            failures.append(f"never said {phrase!r}")
    for word in ("less", "minus", "hyphen"):
        if any(word in line.lower() for line in said):
            failures.append(f"spelt a caption out: {word!r} in {said}")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: orca_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER")
    if not shutil.which("orca"):
        print("orca_e2e: orca is not installed (apt-get install orca); skipped")
        sys.exit(77)
    binary, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    log_path = os.path.join(out_dir, "orca-debug.log")
    failures = []
    with XSession() as session, tempfile.TemporaryDirectory(prefix="orca_e2e.") as folder:
        prefs = os.path.join(folder, "orca-prefs")
        os.makedirs(prefs)
        env = dict(session.env, HOME=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder,
                   XDG_RUNTIME_DIR=folder, GTK_A11Y="none", NO_AT_BRIDGE="1")
        with open(os.path.join(out_dir, "orca.out"), "w") as orca_out:
            orca = subprocess.Popen(["/usr/bin/python3", "-c", ORCA, "-u", prefs, "--debug-file", log_path],
                                    env=env,
                                    stdin=subprocess.DEVNULL, stdout=orca_out, stderr=subprocess.STDOUT)
        log = OrcaLog(log_path)
        try:
            wait_for(lambda: any("ORCA:" in line or "SPEECH OUTPUT" in line for line in whole_lines(log.path)),
                     timeout=60, what="Orca to start logging")
            time.sleep(3)
            work = os.path.join(folder, "work")
            os.makedirs(work)
            shutil.copy(LAYOUTS, os.path.join(work, "set.inf"))
            with open(os.path.join(work, "dictionary.txt"), "w", encoding="cp1251") as f:
                f.write("\n".join(DICTIONARY) + "\n")
            with open(os.path.join(work, "text.txt"), "w", encoding="cp1251") as f:
                f.write("Текст:\n")
            program = session.launch([binary], work, os.path.join(out_dir, "orca-fivekeys"))
            program.wait_window(TITLE)
            start = wait_for(lambda: [line for line in log.spoken()] or None, timeout=30,
                             what="Orca to speak the window")
            print("window shown:")
            for line in start:
                print(f"    {line!r}")
            time.sleep(2)
            log.spoken()

            said = []

            def run(what, keys, expect):
                try:
                    said.extend(step(session, log, what, keys, expect))
                except E2EError as e:
                    failures.append(f"{what}: {e}")

            # The shipped layouts: 11 columns; row 4 holds "-", Пробел, the two switch keys, <-, ТЕКСТ, СЛОВА,
            # ВЫХОД.
            run("an arrow move", ["Right"], "Строчные: ряд 1, столбец 2")
            run("a typed letter", ["Return"], "selected")
            run("to the erase key", ["Up", "Right", "Right", "Right"], "Стереть push button")
            run("erasing", ["Return"], "selected")
            run("a layout switch", ["Left", "Left", "Return"], "Прописные: ряд 1, столбец 1")
            run("back to the first layout", ["Up", "Right", "Right", "Return"], "Строчные: ряд 4, столбец 3")
            run("typing п", ["Up", "Up", "Right", "Right", "Right", "Return"], "selected")
            run("a letter typed after another", ["Right", "Return"], "selected")
            run("into the word list", ["Down", "Down", "Return"], "при")
            run("a word choice", ["Down", "Return"], "СЛОВА push button")
            check_said(said, failures)
        finally:
            stop_process(orca)
    print(f"Orca's debug log: {log_path}")
    if failures:
        print("orca_e2e: FAIL\n  " + "\n  ".join(failures))
        sys.exit(1)
    print("orca_e2e: ok")


if __name__ == "__main__":
    main()
