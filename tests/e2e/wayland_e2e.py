#!/usr/bin/python3
"""The program on a Wayland desktop: Qt's native Wayland platform on a headless compositor, typing the same
phrase as in the X session with keys from a virtual keyboard, and the window painted as it should be.

Usage: wayland_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER
Ends with 77 (skipped) when the compositor cannot start here, saying why.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import start, test_types_a_phrase_and_exits  # noqa: E402
from waylandsession import WaylandSession  # noqa: E402
from checks import E2EError, check, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402


def region(shot, box):
    """(distinct colours, mean brightness 0..1) of the box (x, y, width, height) of a screenshot."""
    x, y, width, height = box
    out = subprocess.run(["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-format",
                          "%k %[fx:mean]", "info:"], capture_output=True, text=True, timeout=60).stdout.split()
    return int(out[0]), float(out[1])


def painted(shot, box):
    """A white field with anti-aliased dark text in it: many colours, mostly light. An unpainted surface is
    one flat colour; a field painted without its text is two or three."""
    colours, mean = region(shot, box)
    return colours >= 8 and mean > 0.6


def test_editor_and_list_are_painted(s, out_dir):
    s.type("при")
    s.press("СЛОВА")
    wait_equal(s.program.list_box, (["при", "привал", "привет"], "при", True), "the list after СЛОВА")
    pyatspi = s.x.pyatspi()
    memo = [n for n in s.program.nodes("text") if n.getState().contains(pyatspi.STATE_MULTI_LINE)][0]
    boxes = {}
    for name, node in (("editor", memo), ("list", s.program.node("list"))):
        e = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        check(e.width > 20 and e.height > 20, f"the {name}'s extents: {e.x},{e.y} {e.width}x{e.height}")
        boxes[name] = (e.x, e.y, e.width, e.height)
    shot = os.path.join(out_dir, "wayland-painted.png")

    def all_painted():
        s.x.screenshot(s.window, shot)
        return [name for name, box in boxes.items() if not painted(shot, box)] == []

    try:
        wait_for(all_painted, what="the editor and the list painted")
    except E2EError:
        raise E2EError(f"not painted in {shot}: " + ", ".join(f"{name} {region(shot, box)}"
                                                               for name, box in boxes.items())) from None
    for name, box in boxes.items():
        colours, mean = region(shot, box)
        print(f"{name} at {box}: {colours} colours, mean brightness {mean:.2f}", flush=True)
    s.check_clean_stderr()


if __name__ == "__main__":
    run_suite("e2e_wayland", (test_types_a_phrase_and_exits, test_editor_and_list_are_painted), start,
              session_class=WaylandSession)
