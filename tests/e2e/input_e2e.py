#!/usr/bin/env python3
"""Other devices as the five keys, through the real program under Xvfb: the phrase typed with keys a
switch box sends, and on SDL's virtual game pad (plugged into the program by the virtualpad Qt plugin);
and what the command line answers before any window: --help, --version, a bad option, no display."""

import contextlib
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import (SHIPPED_LAYOUTS, Fivekeys, make_work_folder, read_layouts,  # noqa: E402
                         test_types_a_phrase_and_exits)
from checks import check, check_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

# What each of the five keys is, for each way of pressing them.
SWITCH_BOX = {"Left": "j", "Right": "l", "Up": "i", "Down": "k", "Return": "space"}
SWITCH_BOX_ARGS = ["--left=J", "--right=L", "--up=I", "--down=K", "--enter=Space,1"]
# SDL's game-controller button numbers: A, then the D-pad's up, down, left, right.
PAD_BUTTONS = {"Return": 0, "Up": 11, "Down": 12, "Left": 13, "Right": 14}


class SwitchBox:
    """The session, with the five keys sent as the switch box's keys."""

    def __init__(self, x):
        self.x = x

    def __getattr__(self, name):
        return getattr(self.x, name)

    def keys(self, *names, delay=60):
        self.x.keys(*[SWITCH_BOX[n] for n in names], delay=delay)


class GamePad:
    """The session, with the five keys pressed on the virtual game pad."""

    def __init__(self, x, commands):
        self.x, self.commands = x, commands

    def __getattr__(self, name):
        return getattr(self.x, name)

    def keys(self, *names, delay=60):
        for name in names:
            for down in (1, 0):
                with open(self.commands, "a") as f:
                    f.write(f"{PAD_BUTTONS[name]} {down}\n")
                time.sleep(delay / 1000)


def test_switch_box_types_the_phrase(s, out_dir):
    # The arrows and Return were given away: they do nothing now.
    s.x.keys("Right", "Return", "Down", "KP_Enter")
    time.sleep(0.3)
    s.expect_start_text()
    s.expect_focus("а")
    s.x = SwitchBox(s.x)
    test_types_a_phrase_and_exits(s, out_dir)


def test_game_pad_types_the_phrase(s, out_dir):
    test_types_a_phrase_and_exits(s, out_dir)


def run_program(binary, *args, env=None):
    return subprocess.run([binary, *args], capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, **(env or {})), stdin=subprocess.DEVNULL)


def test_command_line_before_any_window(s, out_dir):
    binary = s.binary
    help_ = run_program(binary, "--help")
    check(help_.returncode == 0 and "--bounce=MS" in help_.stdout and not help_.stderr,
          f"--help: {help_.returncode} {help_.stderr}")
    version = run_program(binary, "--version")
    check(version.returncode == 0 and version.stdout.startswith("fivekeys "), f"--version: {version.stdout!r}")
    bad = run_program(binary, "--bounce=soon")
    check_equal((bad.returncode, bad.stdout, len(bad.stderr.splitlines())), (2, "", 1), "a bad value")
    check("--bounce=soon" in bad.stderr and "0 to 10000" in bad.stderr, f"a bad value's line: {bad.stderr!r}")
    unknown = run_program(binary, "--speed=3")
    check_equal(unknown.returncode, 2, "an unknown option")
    env = {k: "" for k in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QT_QPA_PLATFORM"] = ""
    nodisplay = run_program(binary, env=env)
    check_equal((nodisplay.returncode, len(nodisplay.stderr.splitlines())), (1, 1),
                f"no display: {nodisplay.stderr!r}")
    check("display" in nodisplay.stderr, f"no display: {nodisplay.stderr!r}")
    # A display named but with no server: Qt's own attempt finds out, and says it in the program's words.
    silent = next(n for n in range(917, 999) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    env = {"DISPLAY": f":{silent}", "WAYLAND_DISPLAY": "", "QT_QPA_PLATFORM": "xcb"}
    nobody = run_program(binary, env=env)
    check_equal((nobody.returncode, nobody.stderr), (1, f"fivekeys: cannot open the display :{silent}\n"),
                "a display nobody answers")


@contextlib.contextmanager
def start(xsession, binary, folder, name):
    work = make_work_folder(folder, name)
    layouts = read_layouts(SHIPPED_LAYOUTS)
    if name == "test_command_line_before_any_window":
        s = type("Bare", (), {"binary": binary})()
        yield s
        return
    if name == "test_switch_box_types_the_phrase":
        s = Fivekeys(xsession, binary, work, layouts, args=SWITCH_BOX_ARGS)
    else:
        commands, ready = os.path.join(work, "pad-commands"), os.path.join(work, "pad-ready")
        open(commands, "w").close()
        env = {"QT_PLUGIN_PATH": os.environ["VIRTUAL_PAD_PLUGINS"], "QT_QPA_GENERIC_PLUGINS": "virtualpad",
               "VIRTUAL_PAD_COMMANDS": commands, "VIRTUAL_PAD_READY": ready}
        s = Fivekeys(xsession, binary, work, layouts, env=env)
        wait_for(lambda: os.path.exists(ready), what="the virtual game pad to be plugged in")
        time.sleep(0.2)  # the program's next look at its devices opens it
        s.x = GamePad(s.x, commands)
    try:
        yield s
    finally:
        s.program.stop()


if __name__ == "__main__":
    run_suite("e2e_input", (test_command_line_before_any_window, test_switch_box_types_the_phrase,
                            test_game_pad_types_the_phrase), start)
