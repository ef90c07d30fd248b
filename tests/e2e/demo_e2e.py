#!/usr/bin/python3
"""The platform layer's demonstration form in a real X server, driven by real key presses.

Usage: demo_e2e.py DEMO_BINARY OUTPUT_FOLDER

The form prints every event it gets, one per line ("enter Один", "keyup 39 Два", "click Три"...); the
checks read that log, and the editor, list and buttons through the accessibility bus.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import E2EError, check, check_equal, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

TITLE = "Проба элементов"
MEMO_LINES = "Съешь же ещё этих мягких\nфранцузских булок\n"
ARROW_KEYDOWN = re.compile(r"^keydown (37|38|39|40) (Один|Два|Три)$")


class Demo:
    """One run of the demonstration form, with a cursor into its event log."""

    def __init__(self, session, binary, folder, name):
        self.session = session
        self.program = session.launch([binary], folder, os.path.join(folder, name))
        self.seen = 0
        self.all_events = []

    def __enter__(self):
        self.window = self.program.wait_window(TITLE)
        check_equal(self.events_until("enter Один"), ["enter Один"], "events at activation")
        return self

    def __exit__(self, *exc):
        self.program.stop()

    def lines(self):
        return self.program.output().split("\n")[:-1]  # only whole lines

    def events_until(self, last):
        """The events logged since the previous call, up to and including the first that is `last` (or for
        which `last` is true)."""
        is_last = last if callable(last) else lambda event: event == last

        def arrived():
            new = self.lines()[self.seen:]
            ends = [i for i, event in enumerate(new) if is_last(event)]
            return new[:ends[0] + 1] if ends else None

        try:
            new = wait_for(arrived, what=f"event {last!r}")
        except E2EError as e:
            raise E2EError(f"{e}; events since the last check: {self.lines()[self.seen:]}") from None
        self.seen += len(new)
        self.all_events += new
        return new

    def press(self, *keys, until):
        self.session.keys(*keys)
        return self.events_until(until)

    def check_no_arrow_reached_a_button(self):
        leaked = [e for e in self.all_events if ARROW_KEYDOWN.match(e)]
        check(not leaked, f"an arrow press reached a button's OnKeyDown: {leaked}")


def test_startup(demo, out_dir):
    program = demo.program
    wait_for(lambda: program.focused_button() == "Один", what="the focus on Один")
    memo = program.editor()
    check_equal(memo["text"], MEMO_LINES, "editor text")
    check_equal(memo["selection"], (3, 7), "editor selection set at activation")
    check_equal(memo["caret"], 7, "editor caret (the selection's end)")
    check(not memo["focused"], "the editor has the focus, the first button should")
    check_equal(program.list_box(), (["альфа", "бета", "гамма"], None, False), "list items, selection, focus")
    check("Стрелки ведут, Enter нажимает" in program.labels(), f"label missing: {program.labels()}")
    # For the eye: Cyrillic captions, the focus mark on "Один", the editor's selection without the focus.
    demo.session.screenshot(demo.window, os.path.join(out_dir, "demo.png"))


def test_arrows_move_focus_and_enter_clicks(demo, out_dir):
    check_equal(demo.press("Right", "Right", "Return", until="keyup 13 Три"),
                ["exit Один", "enter Два", "keyup 39 Два", "exit Два", "enter Три", "keyup 39 Три",
                 "keydown 13 Три", "click Три", "keyup 13 Три"], "events of Right, Right, Enter")
    wait_for(lambda: demo.program.focused_button() == "Три", what="the focus on Три")
    # The click typed the caption over the selection (bytes 3 to 7) and left the caret after it.
    memo = demo.program.editor()
    check_equal(memo["text"], MEMO_LINES[:3] + "Три" + MEMO_LINES[7:], "editor text after one click")
    check_equal((memo["caret"], memo["selection"]), (6, None), "caret after the typed caption")

    check_equal(demo.press("Left", "Return", until="keyup 13 Два"),
                ["exit Три", "enter Два", "keyup 37 Два", "keydown 13 Два", "click Два", "keyup 13 Два"],
                "events of Left, Enter")
    wait_equal(lambda: demo.program.editor()["text"], MEMO_LINES[:3] + "ТриДва" + MEMO_LINES[7:],
               "editor text after the second click, typed at the caret")

    # Wrapping both ways, with Up and Down as well.
    check_equal(demo.press("Left", "Left", until="keyup 37 Три"),
                ["exit Два", "enter Один", "keyup 37 Один", "exit Один", "enter Три", "keyup 37 Три"],
                "Left wraps from the first button to the last")
    check_equal(demo.press("Down", until="keyup 40 Один"), ["exit Три", "enter Один", "keyup 40 Один"],
                "Down wraps from the last button to the first")
    check_equal(demo.press("Up", until="keyup 38 Три"), ["exit Один", "enter Три", "keyup 38 Три"],
                "Up goes to the previous button")
    wait_for(lambda: demo.program.focused_button() == "Три", what="the focus on Три")
    demo.check_no_arrow_reached_a_button()


def test_tab_goes_through_tab_stops(demo, out_dir):
    program = demo.program
    check_equal(demo.press("Tab", "Tab", until="keyup 9 Три"),
                ["exit Один", "enter Два", "keyup 9 Два", "exit Два", "enter Три", "keyup 9 Три"], "Tab, Tab")
    # The editor is no tab stop: the list comes next.
    check_equal(demo.press("Tab", until="keyup 9 List"), ["exit Три", "enter List", "keyup 9 List"], "Tab")
    wait_for(lambda: program.list_box()[2], what="the list to have the focus")
    check_equal(program.focused_button(), None, "focused button while the list has the focus")

    # In the list every press reaches OnKeyDown, then the list's own handling moves the selection.
    check_equal(demo.press("Down", until="keyup 40 List"), ["keydown 40 List", "keyup 40 List"], "Down in list")
    wait_for(lambda: program.list_box()[1] == "альфа", what="'альфа' selected")
    demo.press("Down", until="keyup 40 List")
    wait_for(lambda: program.list_box()[1] == "бета", what="'бета' selected")
    demo.press("Up", until="keyup 38 List")
    wait_for(lambda: program.list_box()[1] == "альфа", what="'альфа' selected again")

    check_equal(demo.press("Tab", until="keyup 9 Один"), ["exit List", "enter Один", "keyup 9 Один"],
                "Tab from the last tab stop wraps to the first")
    check_equal(demo.press("shift+Tab", until="keyup 9 List"), ["exit Один", "enter List", "keyup 9 List"],
                "Shift+Tab from the first tab stop wraps to the last")
    check_equal(demo.press("shift+Tab", until="keyup 9 Три"), ["exit List", "enter Три", "keyup 9 Три"],
                "Shift+Tab")
    wait_for(lambda: program.focused_button() == "Три", what="the focus back on Три")
    demo.check_no_arrow_reached_a_button()


def hold_enter(demo):
    """Holds Enter on "Один" for a second, then presses Right, whose events show that all of the hold was
    handled. Returns the events of the hold."""
    demo.session.hold("Return", 1.0)
    events = demo.press("Right", until="keyup 39 Два")
    check_equal(events[-3:], ["exit Один", "enter Два", "keyup 39 Два"], "the Right after the held Enter")
    events = events[:-3]
    check(events.count("keydown 13 Один") >= 2, f"the X server did not auto-repeat the held Enter: {events}")
    return events


def test_held_enter_clicks_once_per_repeat(demo, out_dir):
    events = hold_enter(demo)
    presses = events.count("keydown 13 Один")
    check_equal(events.count("click Один"), presses, "clicks for the presses of a held Enter (auto-repeats too)")
    presses_and_clicks = [e for e in events if not e.startswith("keyup")]
    check_equal(presses_and_clicks, ["keydown 13 Один", "click Один"] * presses, "each press then its click")
    expected = MEMO_LINES[:3] + "Один" * presses + MEMO_LINES[7:]
    wait_equal(lambda: demo.program.editor()["text"], expected, f"editor text after {presses} clicks")


def test_held_key_is_released_once(demo, out_dir):
    problems = []
    releases = [e for e in hold_enter(demo) if e.startswith("keyup")]
    if releases != ["keyup 13 Один"]:
        problems.append(f"held Enter: {len(releases)} releases seen, one expected")

    # Right moves the focus once per auto-repeated press, so where it ends is not known in advance.
    demo.session.hold("Right", 2.0)
    events = demo.press("Return", until=lambda e: e.startswith("keyup 13"))
    check(sum(e.startswith("enter") for e in events) >= 2, f"the held Right did not auto-repeat: {events}")
    releases = [e for e in events if e.startswith("keyup 39")]
    if len(releases) != 1:
        problems.append(f"held Right: {len(releases)} releases seen, one expected")
    check(not problems, "; ".join(problems))
    demo.check_no_arrow_reached_a_button()


if __name__ == "__main__":
    run_suite("e2e_demo", (test_startup, test_arrows_move_focus_and_enter_clicks, test_tab_goes_through_tab_stops,
                           test_held_enter_clicks_once_per_repeat, test_held_key_is_released_once), Demo)
