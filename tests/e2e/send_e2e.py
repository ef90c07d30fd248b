#!/usr/bin/python3
"""The text sent with ОТПРАВИТЬ into the window the user writes in, under Xvfb with a window manager that
keeps _NET_ACTIVE_WINDOW (openbox): the phrase typed with the five keys into a terminal running `cat > FILE`
on the us layout; a text of two lines into a Qt text field on the ru layout; a target closed before the send
(the text stays, one message) and then a new one, with the kept text's history holding the message once; and
1,000 characters into a field that takes its time over each key, nothing lost. What each target received is
read back from the file it writes. With SEND_DESKTOP=wayland: the two lines into the field on a headless
sway instead, typed through its virtual keyboard.
Usage: send_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER (TEXT_FIELD in the environment: the field's binary)
"""
import contextlib
import ctypes
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import SHIPPED_LAYOUTS, START_TEXT, Fivekeys, make_work_folder, read_layouts  # noqa: E402
from checks import SessionUnavailable, check, check_equal, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402
from waylandsession import WaylandSession  # noqa: E402
from xsession import XSession, stop_process, x11_library  # noqa: E402

PHRASE = "Съешь же ещё этих мягких французских булок, да выпей же чаю. 1234567890"
SEND = "ОТПРАВИТЬ"
WINDOW_MANAGER = "openbox"


def read(path, encoding="utf-8"):
    try:
        with open(path, encoding=encoding) as f:
            return f.read()
    except FileNotFoundError:
        return None


class Desktop(XSession):
    """Xvfb with a window manager, which makes windows active and says which one is (_NET_ACTIVE_WINDOW)."""

    def start(self):
        if not shutil.which(WINDOW_MANAGER) or not shutil.which("xterm") or not shutil.which("setxkbmap"):
            raise SessionUnavailable(f"not installed: {WINDOW_MANAGER}, xterm or setxkbmap")
        super().start()
        self._spawn([WINDOW_MANAGER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.root_has("_NET_SUPPORTING_WM_CHECK"), 30, "the window manager to start")

    def root_has(self, name):
        x11 = x11_library()
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XListProperties.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XListProperties.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_int)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        dpy = x11.XOpenDisplay(f":{self.display}".encode())
        try:
            atom, count = x11.XInternAtom(dpy, name.encode(), 1), ctypes.c_int()
            props = x11.XListProperties(dpy, x11.XDefaultRootWindow(dpy), ctypes.byref(count))
            found = atom != 0 and any(props[i] == atom for i in range(count.value))
            if props:
                x11.XFree(props)
            return found
        finally:
            x11.XCloseDisplay(dpy)

    def layout(self, name):
        subprocess.run(["setxkbmap", name], env=self.env, check=True, timeout=30)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def active(self):
        return self.xdotool("getactivewindow").strip()


class WaylandDesktop(WaylandSession):
    """A headless sway, which offers both the window list and the virtual keyboard the program types with."""

    def activate(self, window):
        self.swaymsg(f"[con_id={window}] focus")

    def active(self):
        return next((str(n["id"]) for n in self._windows() if n.get("focused")), None)


class Target:
    """A window the text is sent into, and the file that shows what it received."""

    def __init__(self, session, folder, title, terminal, slow_ms=0):
        self.session, self.title = session, title
        self.file = os.path.join(folder, title + ".txt")
        if terminal:
            argv = ["xterm", "-T", title, "-e", "sh", "-c", 'exec cat > "$0"', self.file]
        else:
            argv = [os.environ["TEXT_FIELD"], title, self.file, str(slow_ms)]
        self.program = session.launch(argv, folder, os.path.join(folder, title))
        # xdotool's search fails outright when a window it walks past (the last test's, going) is destroyed
        # under it: that is "not yet", and the search is made again.
        self.window = wait_for(lambda: self.program.wait_window(title), what=f"the window {title!r}")
        session.activate(self.window)

    def received(self):
        return read(self.file)

    def close(self):
        stop_process(self.program.proc)


class Sending(Fivekeys):
    """The program with ОТПРАВИТЬ on its keyboard, started from the target's window."""

    def send(self):
        self.press(SEND)

    def expect_focus(self, caption):
        # The send key is named by where the text goes, as the line under the statistics says.
        if caption != SEND:
            return super().expect_focus(caption)
        return wait_for(lambda: (self.program.focused_button() or "").startswith("Отправить"),
                        what="the focus on the send key, named by its target")

    def type_anywhere(self, text):
        """Types each character on the layout that holds it."""
        for ch in text:
            caption = "Пробел" if ch == " " else ch
            if caption not in self.layout().cells.values():
                self.switch_layout(next(i for i, l in enumerate(self.layouts) if caption in l.cells.values()))
            self.type(ch)

    def message(self):
        return [label for label in self.program.labels() if "Текст остался здесь" in label]

    def close_message(self):
        self.x.keys("Return")
        wait_for(lambda: not self.program.nodes("alert"), what="the message to close")
        wait_equal(self.x.active, self.window, "the program's window active again")

    def target_line(self):
        return next((line for label in self.program.labels() for line in label.split("\n")
                     if line.startswith("Отправить")), None)


def test_typed_phrase_into_a_terminal_on_us(s, out_dir):
    s.x.layout("us")
    presses = count_presses(s.x)
    s.type_anywhere(PHRASE)
    s.send()
    wait_equal(s.target.received, START_TEXT + "\n" + PHRASE + "\n", "what the terminal's cat wrote")
    wait_equal(lambda: s.program.editor()["text"], "", "the editor emptied for the next message")
    wait_equal(s.x.active, s.window, "the program's window active again")
    s.expect_focus(SEND)
    print(f"presses from the first letter to the sent message: {presses()}", flush=True)
    s.check_clean_stderr()


def test_two_lines_into_a_text_field_on_ru(s, out_dir):
    s.x.layout("ru")
    check_equal(s.target_line(), f"Отправить в окно «{s.target.title}»", "the target's line")
    s.go(SEND)
    check_equal(s.program.focused_button(), f"Отправить в окно «{s.target.title}»", "what a screen reader hears")
    s.x.keys("Return")
    wait_equal(s.target.received, s.sent, "what the text field holds")
    wait_equal(lambda: s.program.editor()["text"], "", "the editor emptied")
    s.check_clean_stderr()


def test_target_closed_then_another_and_history_once(s, out_dir):
    s.x.layout("us")
    s.target.close()
    wait_equal(s.target_line, "Отправить: некуда", "the target's line once it closed")
    s.send()
    wait_for(s.message, what="the one message")
    check(s.message()[0].startswith("Окно, куда шёл текст, закрыто."), f"the message: {s.message()}")
    check_equal(len(s.program.nodes("alert")), 1, "one message")
    s.close_message()
    check_equal(s.program.editor()["text"], s.sent, "the text kept in the editor")
    # The user makes another window active and comes back: that window is where the text goes now.
    other = Target(s.x, s.folder, "second", terminal=False)
    s.x.activate(s.window)
    wait_equal(s.target_line, "Отправить в окно «second»", "the new target's line")
    s.expect_focus(SEND)
    s.x.keys("Return")
    wait_equal(other.received, s.sent, "what the second window holds")
    wait_equal(lambda: s.program.editor()["text"], "", "the editor emptied")
    check_equal(history_count(s.folder, s.sent), 1, "the message in the history")
    other.close()


def test_a_thousand_characters_into_a_slow_field(s, out_dir):
    s.x.layout("ru")
    started = time.monotonic()
    s.send()
    wait_equal(s.target.received, s.sent, "what the slow field holds", timeout=120)
    print(f"1,000 characters received by a field taking 5 ms a key in {time.monotonic() - started:.1f} s",
          flush=True)
    wait_equal(lambda: s.program.editor()["text"], "", "the editor emptied")


def test_two_lines_into_a_text_field_on_wayland(s, out_dir):
    check_equal(s.target_line(), f"Отправить в окно «{s.target.title}»", "the target's line")
    s.send()
    wait_equal(s.target.received, s.sent, "what the text field holds")
    wait_equal(lambda: s.program.editor()["text"], "", "the editor emptied")
    wait_equal(s.x.active, s.window, "the program's window active again")
    s.check_clean_stderr()


def count_presses(session):
    """Counts the keys pressed from now on."""
    pressed = [0]
    keys = session.keys

    def counting(*names, **kw):
        pressed[0] += len(names)
        keys(*names, **kw)

    session.keys = counting
    return lambda: pressed[0]


def history_count(folder, text):
    """How many times the history beside the kept text holds `text`; it is written as text.txt was read."""
    return (read(os.path.join(folder, "kept.history.txt"), "cp1251") or "").count(text)


def long_text():
    lines, size = [], 0
    while size < 1000:
        line = PHRASE[:min(len(PHRASE), 1000 - size - 1)]
        lines.append(line)
        size += len(line) + 1
    return "\n".join(lines) + "\n"


@contextlib.contextmanager
def start(desktop, binary, folder, name):
    work = make_work_folder(folder, name)
    text = None if "typed" in name else long_text() if "thousand" in name else PHRASE + "\nвторая строка\n"
    if text:
        with open(os.path.join(work, "text.txt"), "w", encoding="cp1251", newline="\n") as f:
            f.write(text)
    # A title of its own in each test: a window of an earlier test that is still going is never taken for it.
    target = Target(desktop, work, "target " + name.split("_")[1], terminal="terminal" in name or "closed" in name,
                    slow_ms=5 if "slow" in name else 0)
    args = ["--extra-keys=send", f"--save={os.path.join(work, 'kept.txt')}"]
    if "terminal" in name:
        args.append("--send-enter=on")  # cat writes a line once it ends
    layouts = read_layouts(SHIPPED_LAYOUTS, [SEND])
    s = Sending(desktop, binary, work, layouts, args=args)
    s.target, s.sent = target, text
    try:
        yield s
    finally:
        s.program.stop()
        target.close()


if __name__ == "__main__":
    if "TEXT_FIELD" not in os.environ:
        sys.exit("send_e2e.py needs TEXT_FIELD, the text field's binary")
    if os.environ.get("SEND_DESKTOP") == "wayland":
        run_suite("e2e_send_wayland", (test_two_lines_into_a_text_field_on_wayland,), start,
                  session_class=WaylandDesktop)
    run_suite("e2e_send", (test_typed_phrase_into_a_terminal_on_us, test_two_lines_into_a_text_field_on_ru,
                           test_target_closed_then_another_and_history_once,
                           test_a_thousand_characters_into_a_slow_field), start, session_class=Desktop)
