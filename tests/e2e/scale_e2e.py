#!/usr/bin/python3
"""The window on a 1280x1024 screen at the scales a user may set (QT_SCALE_FACTOR).

Usage: scale_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER

The window keeps its own place where that leaves it whole on the screen, moves just enough where it would
not, and where it is larger than the screen says so once, in the error box, after start-up.
"""

import contextlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import TITLE, make_work_folder  # noqa: E402
from checks import check, check_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

SCREEN = (1280, 1024)
PLACE = (247, 145)  # the window's own position, in pixels at scale 1
TOLERANCE = 1  # Qt rounds positions and sizes to whole pixels after scaling


def geometry(x, window):
    """The window's (x, y, width, height) on the screen."""
    out = x.xdotool("getwindowgeometry", window)
    left, top = (int(v) for v in out.split("Position:")[1].split()[0].split(","))
    width, height = (int(v) for v in out.split("Geometry:")[1].split()[0].split("x"))
    return left, top, width, height


def expected_place(scale, size):
    """The window's own place, scaled, moved as little as keeps it on the screen."""
    return tuple(max(0, min(round(p * scale), s - length)) for p, s, length in zip(PLACE, SCREEN, size))


@contextlib.contextmanager
def scaled(x, binary, folder, name, scale):
    """The program started at `scale`, stopped afterwards."""
    work = make_work_folder(folder, name)
    x.env["QT_SCALE_FACTOR"] = str(scale)
    try:
        program = x.launch([binary], work, os.path.join(work, "fivekeys"))
    finally:
        del x.env["QT_SCALE_FACTOR"]
    try:
        yield program
    finally:
        program.stop()


def test_window_stays_whole_on_the_screen(s, out_dir):
    x, binary, folder = s
    for scale in (1.0, 1.5, 1.75):
        with scaled(x, binary, folder, f"scale-{scale}", scale) as program:
            window = program.wait_window(TITLE)
            wait_for(lambda: any(label.startswith("Вершин") for label in program.labels()), what="start-up done")
            x.screenshot("root", os.path.join(out_dir, f"scale-{scale}.png"))
            left, top, width, height = geometry(x, window)
            check(left >= 0 and top >= 0 and left + width <= SCREEN[0] and top + height <= SCREEN[1],
                  f"at scale {scale} the window ({left},{top} {width}x{height}) leaves the screen")
            want = expected_place(scale, (width, height))
            check(abs(left - want[0]) <= TOLERANCE and abs(top - want[1]) <= TOLERANCE,
                  f"at scale {scale} the window stands at ({left},{top}), its place on the screen is {want}")
            check(not program.nodes("alert"), f"an error box at scale {scale}: {program.labels()}")
            program.check_no_sanitizer_report()


def test_window_larger_than_the_screen_says_so_once(s, out_dir):
    """At 2.5 the window is 1695 pixels wide: its top left corner stays on the screen and one box says why,
    after the keyboard is built; once it is closed with Enter, the keys work."""
    x, binary, folder = s
    with scaled(x, binary, folder, "scale-2.5", 2.5) as program:
        main = program.wait_window(TITLE)
        wait_for(lambda: program.nodes("alert"), what="the error box")
        x.screenshot("root", os.path.join(out_dir, "scale-2.5.png"))
        check_equal(len(program.nodes("alert")), 1, "error boxes")
        check(any(label.startswith("Окно программы больше экрана: видно 75 % его ширины")
                  for label in program.labels()),
              f"the error box's text: {program.labels()}")
        # With no window manager to give the box the keys, the test does.
        boxes = [w for w in x.xdotool("search", "--onlyvisible", "--pid", str(program.proc.pid)).split() if w != main]
        check(boxes, "the error box as an X window")
        x.xdotool("windowfocus", "--sync", boxes[0])
        x.keys("Return")
        wait_for(lambda: not program.nodes("alert"), what="the box to close")
        window = program.wait_window(TITLE)
        check_equal(geometry(x, window)[:2], (0, 0), "the window's top left corner")
        wait_for(lambda: program.focused_button() == "а", what="the first key to have the focus")
        program.check_no_sanitizer_report()


@contextlib.contextmanager
def session_only(xsession, binary, folder, name):
    yield xsession, binary, folder


if __name__ == "__main__":
    run_suite("e2e_scale", (test_window_stays_whole_on_the_screen, test_window_larger_than_the_screen_says_so_once),
              session_only)
