#!/usr/bin/python3
"""The window on a 1280x1024 screen at the scales a user may set (QT_SCALE_FACTOR), and at zoom = fit there
and on a 1920x1080 screen.

Usage: scale_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER

The window keeps its own place where that leaves it whole on the screen, moves just enough where it would
not, and where it is larger than the screen says so once, in the error box, after start-up. At zoom = fit
it is inside the screen and as large as it allows, and the text's letters at least three times as tall as
without a zoom. Maximised by a window manager, a window started with a zoom fills the work area and its
text's letters grow.
"""

import contextlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import TITLE, make_work_folder  # noqa: E402
from checks import check, check_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402
from xsession import XSession  # noqa: E402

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


DESIGN_SIZE = (848, 560)  # the window's client size at its design resolution
TEXT_PANE = (16, 24, 633, 129)  # the text pane inside it, at the same resolution
SLACK = 40  # pixels of the room the style's stand-in for a window manager's frame may take


def gray_pixels(path, box):
    """The grey levels of the box (left, top, width, height) of an image, a list of rows."""
    left, top, width, height = box
    pgm = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage", "-colorspace", "Gray",
                          "-depth", "8", "pgm:-"], check=True, capture_output=True, timeout=60).stdout
    fields, at = [], 0
    while len(fields) < 4:  # P5, width, height, maximum, each ended by white space
        end = at
        while pgm[end:end + 1].isspace():
            end += 1
        start = end
        while not pgm[end:end + 1].isspace():
            end += 1
        fields.append(pgm[start:end])
        at = end
    w, h = int(fields[1]), int(fields[2])
    data = pgm[at + 1:]
    return [data[y * w:(y + 1) * w] for y in range(h)]


def text_pane(window_box):
    """The inside of the text pane's left part, on the screen, from the window's geometry."""
    left, top, width, _ = window_box
    s = width / DESIGN_SIZE[0]
    inset = round(6 * s)  # inside the pane's border
    return (left + round(TEXT_PANE[0] * s) + inset, top + round(TEXT_PANE[1] * s) + inset,
            round(TEXT_PANE[2] * s * 0.6), round(TEXT_PANE[3] * s) - 2 * inset)


def ink(path, window_box):
    """Whether the text pane holds letters."""
    return any(min(row) < 180 for row in gray_pixels(path, text_pane(window_box)))


def first_line_height(path, window_box):
    """The height in pixels of the ink of the text pane's first line: its rows that hold a pixel darker than
    the paper, from the first to the first row without one (a thin stroke is grey, not black)."""
    rows = [min(row) < 180 for row in gray_pixels(path, text_pane(window_box))]
    check(any(rows), f"no letters in the text pane of {path}")
    first = rows.index(True)
    return (rows[first:] + [False]).index(False)


def zoomed_window(x, binary, folder, name, out_dir, argv):
    """The program started with argv: its window's geometry and the text's first line height in a grab."""
    work = make_work_folder(folder, name)
    program = x.launch([binary] + argv, work, os.path.join(work, "fivekeys"))
    try:
        window = program.wait_window(TITLE)
        shot = os.path.join(out_dir, f"{name}.png")
        if x.accessibility:
            wait_for(lambda: any(label.startswith("Вершин") for label in program.labels()), what="start-up done")
            check(not program.nodes("alert"), f"an error box with {argv}: {program.labels()}")
        else:  # the text is in the pane once the window has started
            wait_for(lambda: x.screenshot("root", shot) and ink(shot, geometry(x, window)), what="the text shown")
        x.screenshot("root", shot)
        box = geometry(x, window)
        program.check_no_sanitizer_report()
        return box, first_line_height(shot, box)
    finally:
        program.stop()


def check_fit(x, binary, folder, out_dir, screen):
    """At zoom = fit the window is inside the screen and as large as it allows, and the text's letters at
    least three times those of the window without a zoom."""
    size = tuple(int(v) for v in screen.split("x")[:2])
    _, today = zoomed_window(x, binary, folder, f"zoom-1-{size[0]}", out_dir, [])
    (left, top, width, height), letters = zoomed_window(x, binary, folder, f"zoom-fit-{size[0]}", out_dir, ["--zoom=fit"])
    check(left >= 0 and top >= 0 and left + width <= size[0] and top + height <= size[1],
          f"on {screen} the window ({left},{top} {width}x{height}) leaves the screen")
    # As large as allowed: one side fills the room but for the frame's stand-in, the proportions kept.
    check(width >= size[0] - SLACK or height >= size[1] - SLACK,
          f"on {screen} the window ({width}x{height}) could be larger")
    check(abs(width / height - DESIGN_SIZE[0] / DESIGN_SIZE[1]) < 0.01, f"the window's proportions: {width}x{height}")
    check(letters >= 3 * today, f"on {screen} the text's letters are {letters} px at fit, {today} px without a zoom")
    print(f"{screen}: window {width}x{height} at ({left},{top}), text letters {today} -> {letters} px")


def test_zoom_fit_fills_the_screen(s, out_dir):
    x, binary, folder = s
    check_fit(x, binary, folder, out_dir, x.screen)
    with XSession(accessibility=False, screen="1920x1080x24") as wide:
        check_fit(wide, binary, folder, out_dir, wide.screen)


def work_area(x):
    """The work area (left, top, width, height) the window manager gives windows."""
    for line in subprocess.run(["wmctrl", "-d"], env=x.env, capture_output=True, text=True, timeout=30,
                               check=True).stdout.splitlines():
        if " * " in line:  # the current desktop
            left, top = (int(v) for v in line.split("WA:")[1].split()[0].split(","))
            width, height = (int(v) for v in line.split("WA:")[1].split()[1].split("x"))
            return left, top, width, height
    raise AssertionError("no current desktop in wmctrl -d")


def laid_out(window_box):
    """The box the layout fills inside a resized window: the window's proportions, as large as it holds,
    centred."""
    left, top, width, height = window_box
    s = min(width / DESIGN_SIZE[0], height / DESIGN_SIZE[1])
    w, h = round(DESIGN_SIZE[0] * s), round(DESIGN_SIZE[1] * s)
    return left + (width - w) // 2, top + (height - h) // 2, w, h


def test_a_maximised_window_grows_inside(s, out_dir):
    """With a zoom asked for, the window manager may maximise the window: it fills the work area, and what is
    inside grows with it, the text's letters too; restored, it is as it started. The grabs are of the window itself: under a reparenting
    window manager xdotool's position of it is not where it stands."""
    x, binary, folder = s
    with XSession(accessibility=False) as managed:
        managed._spawn(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: subprocess.run(["wmctrl", "-m"], env=managed.env, capture_output=True,
                                        timeout=30).returncode == 0, what="openbox")
        work = make_work_folder(folder, "maximised")
        program = managed.launch([binary, "--zoom=1.2"], work, os.path.join(work, "fivekeys"))

        def inside(shot):
            """The layout's box in a grab of the window, and the grab taken."""
            width, height = geometry(managed, window)[2:]
            return managed.screenshot(window, shot) and laid_out((0, 0, width, height))

        try:
            window = program.wait_window(TITLE)
            shot = os.path.join(out_dir, "zoom-1.2.png")
            wait_for(lambda: ink(shot, inside(shot)), what="the text shown")
            before = first_line_height(shot, inside(shot))
            subprocess.run(["wmctrl", "-r", TITLE, "-b", "add,maximized_vert,maximized_horz"], env=managed.env,
                           check=True, timeout=30)
            area = work_area(managed)
            shot = os.path.join(out_dir, "zoom-1.2-maximised.png")

            def grown():
                width, height = geometry(managed, window)[2:]
                return (width >= area[2] - SLACK and height >= area[3] - SLACK
                        and first_line_height(shot, inside(shot)) > before)

            wait_for(grown, what="the maximised window laid out again")
            width, height = geometry(managed, window)[2:]
            check(width <= area[2] and height <= area[3], f"the maximised window {width}x{height} is larger than the "
                  f"work area {area[2]}x{area[3]}")
            after = first_line_height(shot, inside(shot))
            # From zoom 1.2 to the 1.875 a 1280-pixel width holds, the text's letters grow from 1.6 to 3.6
            # times today's: more than twice as tall, a pixel of rounding either way.
            check(after >= 2 * before, f"the text's letters: {before} px, maximised {after} px")
            print(f"maximised: window {width}x{height} in the work area {area[2]}x{area[3]}, "
                  f"text letters {before} -> {after} px")
            # Restored, it is the window it was started as again.
            subprocess.run(["wmctrl", "-r", TITLE, "-b", "remove,maximized_vert,maximized_horz"], env=managed.env,
                           check=True, timeout=30)
            shot = os.path.join(out_dir, "zoom-1.2-restored.png")
            wait_for(lambda: first_line_height(shot, inside(shot)) == before, what="the restored window laid out again")
            program.check_no_sanitizer_report()
        finally:
            program.stop()


@contextlib.contextmanager
def session_only(xsession, binary, folder, name):
    yield xsession, binary, folder


if __name__ == "__main__":
    run_suite("e2e_scale", (test_window_stays_whole_on_the_screen, test_window_larger_than_the_screen_says_so_once,
                            test_zoom_fit_fills_the_screen, test_a_maximised_window_grows_inside), session_only)
