#!/usr/bin/python3
"""What a screen reader hears: a listener registered on the accessibility bus, as a screen reader registers,
records every event of the program while real keys type a short phrase, erase, switch the layout, take a
word from the list and go into the text and back.

Usage: a11y_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER

The checks: one focus event per move, for the control that now has the focus, with the name a reader
speaks; keys that say they can take the focus and where they stand; the editor's text-changed events
carrying what was typed; the list's name counting its words; the keyboard frame's name change on a layout
switch; and no event of a key while the bus has it hidden.
"""

import contextlib
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import DICTIONARY, SHIPPED_LAYOUTS, TITLE, make_work_folder, read_layouts, spoken  # noqa: E402
from checks import E2EError, check, check_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402
from xsession import whole_lines  # noqa: E402

LISTENER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_listener.py")
FOCUSED = "object:state-changed:focused"
# Every word begins with а; each further а leaves fewer words, never fewer than the list shows at once, so
# each typed а refills the list (its scroll bar showing throughout) and changes its count.
FULL_LIST = (["а" * 11 + x + y for x in "бвг" for y in "бвгдежзикл"]
             + ["а" * k + "б" + y for k in range(1, 11) for y in "вгд"])
LETTER_EVENTS = 4  # the text inserted, the caret moved, the current word selected, the list's count renamed


class Bus:
    """The listener's record: every event of the program, in order, with a cursor for the next step."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

    def all(self):
        return [json.loads(line) for line in whole_lines(self.path)]

    def events(self):
        return [e for e in self.all() if "ready" not in e]

    def until(self, done, what):
        """Waits for the first new event for which done(event) holds; returns the new events up to it."""
        def arrived():
            new = self.events()[self.seen:]
            ends = [i for i, e in enumerate(new) if done(e)]
            return new[:ends[0] + 1] if ends else None

        try:
            new = wait_for(arrived, what=what)
        except E2EError as e:
            tail = [summary(e) for e in self.events()[self.seen:]][-15:]
            raise E2EError(f"{e}; events since the last step: {tail}") from None
        self.seen += len(new)
        return new


def summary(event):
    source = event["source"]
    return f"{event['type']} {event['detail1']} {event['data']!r} on {source.get('role')} {source.get('name')!r}"


def is_focus(event, name=None, role=None):
    source = event["source"]
    return (event["type"] == FOCUSED and event["detail1"] == 1 and (name is None or source.get("name") == name)
            and (role is None or source.get("role") == role))


class Reader:
    """The program, the listener on the bus, and the keyboard as the test expects it."""

    def __init__(self, session, binary, folder, out_dir):
        self.x = session
        self.layouts = read_layouts(SHIPPED_LAYOUTS)
        self.names = [layout.name for layout in self.layouts]
        self.current = 0
        self.cursors = [(0, 0)] * len(self.layouts)
        self.program = session.launch([binary], folder, os.path.join(folder, "fivekeys"))
        self.window = self.program.wait_window(TITLE)
        wait_for(lambda: self.program.focused_button() == "а", what="the focus on а")
        self.bus = Bus(os.path.join(out_dir, "a11y-events.jsonl"))
        self.listener = subprocess.Popen(["/usr/bin/python3", LISTENER, str(self.program.proc.pid), self.bus.path],
                                         env=session.env, stdin=subprocess.DEVNULL)
        wait_for(lambda: any("ready" in e for e in self.bus.all()), what="the listener to register")
        time.sleep(0.5)  # the program learns of the new listener over the bus
        self.keys = self.key_paths()
        self.focus_names = []  # every focus event's name, in order

    def stop(self):
        if self.listener.poll() is None:
            self.listener.terminate()
            self.listener.wait(10)
        self.program.stop()

    def key_paths(self):
        """Every key's object path, and whether it is showing, before any key is pressed."""
        return {node.path: node.getState().contains(self.x.pyatspi().STATE_SHOWING)
                for node in self.program.nodes("push button", showing_only=False)}

    def layout(self):
        return self.layouts[self.current]

    def caption(self):
        return self.layout().cells[self.cursors[self.current]]

    def step(self, key, done, what):
        """Presses one key and returns the events up to the one it must cause; records the focus events."""
        self.x.keys(key)
        new = self.bus.until(done, what)
        self.focus_names += [e["source"]["name"] for e in new if is_focus(e)]
        return new

    def step_focus(self, key, what, **which):
        """Presses a key that moves the focus; returns its events, which must hold exactly one focus event."""
        new = self.step(key, lambda e: is_focus(e, **which), what)
        check_equal(len([e for e in new if is_focus(e)]), 1, f"focus events for {what}")
        return new

    def go(self, caption):
        """Walks to a key: each arrow gives exactly one focus event, for the key the cursor lands on."""
        for key in self.layout().path(self.cursors[self.current], caption):
            self.cursors[self.current] = self.layout().step(self.cursors[self.current], key)
            name = spoken(self.caption(), self.names)
            new = self.step(key, lambda e: is_focus(e, name), f"focus on {name} after {key}")
            check_equal([e["source"]["name"] for e in new if is_focus(e)], [name], f"focus events of {key}")
            source = new[-1]["source"]
            check(source["focusable"] and source["role"] == "push button", f"{name} is no focusable push button")
            row, col = self.cursors[self.current]
            check_equal(source["description"], f"{self.layout().name}: ряд {row + 1}, столбец {col + 1}",
                        f"description of {name}")

    def type(self, letter):
        self.go("Пробел" if letter == " " else letter)
        new = self.step("Return", lambda e: e["type"] == "object:text-changed:insert", f"the insertion of {letter}")
        check_equal(new[-1]["data"], letter, "inserted text")
        check_equal(new[-1]["source"]["role"], "text", "the insertion's source")


@contextlib.contextmanager
def start(session, binary, folder, name):
    dictionary = FULL_LIST if name == "test_a_typed_letter_raises_one_event_per_change" else DICTIONARY
    work = make_work_folder(folder, name, dictionary)
    out_dir = os.path.abspath(sys.argv[2])
    reader = Reader(session, binary, work, out_dir)
    try:
        yield reader
    finally:
        reader.stop()


def test_a_reader_follows_every_press(r, out_dir):
    hidden_at_start = {path for path, showing in r.keys.items() if not showing}
    sizes = [len(layout.cells) for layout in r.layouts]  # every layout's keys; the first is shown
    check((len(r.keys) - len(hidden_at_start), len(r.keys)) == (sizes[0], sum(sizes)),
          f"keys shown / all: {len(r.keys) - len(hidden_at_start)} / {len(r.keys)}, not {sizes[0]} / {sum(sizes)}")

    # A phrase, a wrong letter erased.
    for letter in "ма":
        r.type(letter)
    r.go("<-")
    new = r.step("Return", lambda e: e["type"] == "object:text-changed:delete", "the erased letter")
    check_equal((new[-1]["data"], new[-1]["source"]["role"]), ("а", "text"), "the letter erased from the text")
    r.type("а")
    r.type(" ")

    # A layout switch: the frame's new name, then one focus event, for the new layout's key at its cursor.
    r.go("Прописные")
    new = r.step_focus("Return", "the focus after the layout switch")
    renamed = [e["source"]["name"] for e in new if e["type"] == "object:property-change:accessible-name"
               and e["source"]["role"] == "panel"]
    check_equal(renamed, ["Клавиатура: Прописные"], "the keyboard frame's name changes")
    r.current = 1
    check_equal(new[-1]["source"]["name"], spoken(r.caption(), r.names), "the key focused by the switch")
    r.type("П")
    r.go("Строчные")
    r.step_focus("Return", "the focus after switching back")
    r.current = 0
    check_equal(r.focus_names[-1], spoken(r.caption(), r.names), "the key focused by switching back")
    r.type("р")

    # The word list: named with its count; entering it focuses its selected item; Down the next one.
    check_equal(r.program.node("list").name, "Слова: 3", "the list's name after typing Пр")
    r.go("СЛОВА")
    new = r.step_focus("Return", "the list's item focused", role="list item")
    check_equal(new[-1]["source"]["name"], "при", "the item focused on entering the list")
    new = r.step_focus("Down", "the next item focused")
    check_equal((new[-1]["source"]["name"], new[-1]["source"]["role"]), ("привал", "list item"), "after Down")
    # Enter takes the word in place of the typed part, and the focus is back on the key.
    new = r.step_focus("Return", "the focus back on the keyboard", role="push button")
    changes = [(e["type"].split(":")[-1], e["data"]) for e in new if e["type"].startswith("object:text-changed:")]
    check_equal(changes, [("delete", "Пр"), ("insert", "привал")], "choosing привал in place of Пр")
    check_equal(new[-1]["source"]["name"], "СЛОВА", "the key focused after the choice")
    counts = [e["source"]["name"] for e in new if e["type"] == "object:property-change:accessible-name"
              and e["source"]["role"] == "list"]
    check_equal(counts[-1:], ["Слова: 1"], "the list's name after the choice (привал alone begins with привал)")

    # Into the text and back: the editor has the focus, the caret moves, Enter returns to the key.
    r.go("ТЕКСТ")
    new = r.step_focus("Return", "the editor focused")
    check_equal((new[-1]["source"]["role"], new[-1]["source"]["name"]), ("text", "Текст"), "the focused editor")
    r.step("Left", lambda e: e["type"] == "object:text-caret-moved", "the caret moved")
    new = r.step_focus("Return", "back on the keyboard")
    check_equal(new[-1]["source"]["name"], "ТЕКСТ", "the key focused after Enter in the text")
    memo = r.program.editor()
    check(memo["selection"] is not None, "the current word is readable as the editor's selection")

    # Tab is not one of the five keys: the guard keeps the focus, and a reader hears nothing new.
    r.x.keys("Tab")
    r.go("СЛОВА")

    time.sleep(1.0)
    check_equal([summary(e) for e in r.bus.events()[r.bus.seen:] if is_focus(e)], [], "focus events after the walk")

    # What the bus said of the keys: never a word of one while it was hidden.
    showing = dict(r.keys)
    faults = []
    for event in r.bus.events():
        path = event["source"].get("path")
        if path not in showing:
            continue
        if event["type"] == "object:state-changed:showing":
            showing[path] = bool(event["detail1"])
        elif not showing[path]:
            faults.append(summary(event))
    check(not faults, f"events of hidden keys: {faults[:10]}")
    check(len(r.focus_names) > 30, f"only {len(r.focus_names)} focus events in the walk")
    r.program.check_no_sanitizer_report()


def quiet(bus, settle=0.5):
    """Waits until the program has said nothing new for `settle` seconds."""
    count, since = len(bus.events()), time.monotonic()
    while time.monotonic() - since < settle:
        time.sleep(0.05)
        now = len(bus.events())
        if now != count:
            count, since = now, time.monotonic()


def test_a_typed_letter_raises_one_event_per_change(r, out_dir):
    check_equal(r.caption(), "а", "the key focused at start")
    # The first letter fills the empty list, and its scroll bar appears: more than one thing changes.
    r.step("Return", lambda e: e["type"] == "object:text-changed:insert", "the first а")
    quiet(r.bus)
    per_letter = []
    for n in range(10):
        first = len(r.bus.events())
        r.x.keys("Return")
        wait_for(lambda: any(e["type"] == "object:text-changed:insert" for e in r.bus.events()[first:]),
                 what=f"the insertion of а #{n + 2}")
        quiet(r.bus)
        per_letter.append([summary(e) for e in r.bus.events()[first:]])
    counts = [len(events) for events in per_letter]
    busiest = per_letter[counts.index(max(counts))]
    print(f"events per typed letter: {counts}", flush=True)
    check(sum(counts) <= LETTER_EVENTS * len(counts),
          f"ten typed letters raised {sum(counts)} events, more than {LETTER_EVENTS} a letter: {counts}; "
          f"the busiest letter's: {busiest}")
    names = [e["source"]["name"] for e in r.bus.events() if e["type"] == "object:property-change:accessible-name"
             and e["source"]["role"] == "list"]
    check_equal(names[-10:], [f"Слова: {30 + 3 * (10 - k)}" for k in range(1, 11)],
                "the list's count after each letter")

if __name__ == "__main__":
    run_suite("e2e_a11y", (test_a_reader_follows_every_press, test_a_typed_letter_raises_one_event_per_change),
              start)
