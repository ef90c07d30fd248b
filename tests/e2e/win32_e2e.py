#!/usr/bin/python3
"""The Windows program under wine in a private X server with a window manager, driven by real key presses.

Usage: win32_e2e.py FIVEKEYS_EXE OUTPUT_FOLDER   (window_texts.exe, built beside the tests, in FIVEKEYS_WINDOW_TEXTS)

Wine has no accessibility bus: the window is read as a screen reader on Windows reads it, by its controls'
window texts (window_texts.exe, run in the same wine). One wine prefix serves every test: WINEPREFIX where it names one, else a fresh one.
The grabs of the window at 96 and 120 dpi go to the output folder.
"""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import E2EError, SessionUnavailable, check, check_equal, wait_equal, wait_for  # noqa: E402
from program_e2e import DICTIONARY, SHIPPED_LAYOUTS, TITLE, make_work_folder, read_layouts, spoken  # noqa: E402
from runner import run_suite  # noqa: E402
from xsession import XSession, stop_process  # noqa: E402

WINDOW_TEXTS = os.environ.get("FIVEKEYS_WINDOW_TEXTS", "")
SHORTCUT_OF = os.environ.get("FIVEKEYS_SHORTCUT_OF", "")
SETUP = os.environ.get("FIVEKEYS_SETUP", "")  # the installer, where NSIS built one
SHIPPED_DATA = os.path.dirname(SHIPPED_LAYOUTS)
# The Start-menu entries, as the Debian package's menu entries: name, arguments, the set's folder.
MENU = [("Набор текста пятью клавишами", "--save=auto --continue=on", ""),
        ("Пять клавиш — быстрый набор", "--save=auto --continue=on", "\\fast"),
        ("Пять клавиш — одной кнопкой", "--scan=one --save=auto --continue=on", "\\scan")]
BOX_TITLE = "fivekeys"  # the application's title, which the error box carries
PHRASE = "мама мыла раму"


def unix_path(session, path):
    """Where a C: path of the prefix lies on Linux."""
    return os.path.join(session.env["WINEPREFIX"], "drive_c", path[3:].replace("\\", "/"))


def windows_path(path):
    """A Linux path as wine's Z: drive names it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unescape(text):
    return text.replace("\\r", "\r").replace("\\n", "\n").replace("\\t", "\t")


class WineSession(XSession):
    """Xvfb, openbox and a fresh wine prefix, removed at the end."""

    def __init__(self):
        super().__init__(accessibility=False)
        self.prefix = None

    def start(self):
        for tool in ("wine", "wineboot", "wineserver", "openbox", "xdotool"):
            if not shutil.which(tool):
                raise SessionUnavailable(f"{tool} is not installed")
        if not os.path.exists(WINDOW_TEXTS):
            raise E2EError(f"no window_texts.exe at {WINDOW_TEXTS!r}")
        super().start()
        self._spawn(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A prefix the caller made (WINEPREFIX) is used and left; otherwise one of its own (about 12 s).
        if not os.path.isdir(self.env.get("WINEPREFIX", "")):
            self.prefix = tempfile.mkdtemp(prefix="fivekeys-wine-")
            self.env["WINEPREFIX"] = os.path.join(self.prefix, "wine")
        # No Mono or Gecko: wine would offer to download them. UTF-8, for Cyrillic arguments.
        self.env.update(WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8")
        subprocess.run(["wineboot", "--init"], env=self.env, capture_output=True, timeout=300, check=True)

    def close(self):
        if "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        if self.prefix:
            shutil.rmtree(self.prefix, ignore_errors=True)
            self.prefix = None
        super().close()

    def set_dpi(self, dpi):
        """The screen's dots per inch as Windows' display settings give them; read at the program's start."""
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], env=self.env, capture_output=True, timeout=60, check=True)

    def read(self, title=TITLE):
        """The window's controls: (class, text) in order, the list's items and selection, the focus's text."""
        out = subprocess.run(["wine", WINDOW_TEXTS, title], env=self.env, capture_output=True, timeout=60)
        if out.returncode != 0:
            raise E2EError(f"no window titled {title!r} to read")
        controls, items, selected, focus = [], [], None, None
        for line in out.stdout.decode("utf-8", "replace").splitlines():
            kind, _, text = line.partition("\t")
            if kind == "item":
                items.append(unescape(text))
            elif kind == "selected":
                selected = int(text)
            elif kind == "focus":
                focus = unescape(text)
            elif kind != "selection":
                controls.append((kind.lower(), unescape(text)))
        return {"controls": controls, "items": items, "selected": selected, "focus": focus}

    def watch_focus(self):
        """A running reader of the focus: a queue of its texts as they change, and the process."""
        proc = subprocess.Popen(["wine", WINDOW_TEXTS, "--watch", TITLE], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        texts = queue.Queue()

        def pump():
            for line in proc.stdout:
                kind, _, text = line.decode("utf-8", "replace").rstrip("\r\n").partition("\t")
                if kind == "focus":
                    texts.put(unescape(text))
        threading.Thread(target=pump, daemon=True).start()
        return proc, texts


class Run:
    """One start of the program under wine, and the keyboard's cursor as the test expects it."""

    def __init__(self, session, exe, work, args=(), layouts=SHIPPED_LAYOUTS, logs=None):
        self.x, self.work = session, work
        self.layout = read_layouts(layouts)[0]
        self.names = [layout.name for layout in read_layouts(layouts)]
        self.cursor = (0, 0)
        self.program = session.launch(["wine", exe, *args], work, logs or os.path.join(work, "fivekeys"))
        self.window = self.program.wait_window(TITLE, timeout=60)

    def focus(self):
        return self.x.read()["focus"]

    def grab(self, path):
        """The window as drawn, once its first key carries the focus mark (drawn last, after every control)."""
        wait_equal(self.focus, spoken(self.layout.cells[(0, 0)], self.names), "the focus on the first key")
        wait_for(lambda: self._painted(path), what="the window painted in its grab")

    def _painted(self, path):
        self.x.screenshot(self.window, path)
        colours = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True, timeout=60)
        return colours.returncode == 0 and int(colours.stdout or 0) > 16  # more than the frames' greys

    def press(self, caption):
        """Walks to the key by the grid's rule, checks that the program's focus is there, and presses Enter."""
        path = self.layout.path(self.cursor, caption)
        for key in path:
            self.cursor = self.layout.step(self.cursor, key)
        self.x.keys(*path)
        wait_equal(self.focus, spoken(caption, self.names), f"the focus on {caption!r}")
        self.x.keys("Return")

    def text(self):
        return next(text for kind, text in self.x.read()["controls"] if kind == "edit" and text.startswith("Текст:"))


def start(session, exe, folder, name):
    class Fixture:
        def __enter__(self):
            return session, exe, os.path.join(folder, name)

        def __exit__(self, *exc):
            for program in session._programs:
                program.stop()
            subprocess.run(["wineserver", "-w"], env=session.env, capture_output=True, timeout=60)
    return Fixture()


# ---- the tests ----

def test_types_a_phrase_keeps_and_prints_it(subject, out_dir):
    session, exe, name = subject
    work = make_work_folder(os.path.dirname(name), os.path.basename(name))
    kept = os.path.join(work, "kept.txt")
    s = Run(session, exe, work, [f"--save={windows_path(kept)}", "--print"])
    seen = session.read()
    buttons = [text for kind, text in seen["controls"] if kind == "button"]
    check_equal(len(buttons), len(s.layout.cells), "the keys shown: the first layout's, as on Linux")
    check_equal(sorted(buttons), sorted(spoken(c, s.names) for c in s.layout.cells.values()),
                "the keys' window texts: their spoken names")
    words = len(set(DICTIONARY))
    nodes = len({w[:i] for w in DICTIONARY for i in range(len(w) + 1)})
    labels = [text for kind, text in seen["controls"] if kind == "static" and text.startswith("Вершин")]
    check(labels and labels[0].startswith(f"Вершин в дереве: {nodes};\nСлов в словаре: {words};"),
          f"the statistics label, as on Linux: {labels}")
    s.grab(os.path.join(out_dir, "win32-96dpi.png"))

    for ch in PHRASE[:-len("му")]:  # "мама мыла ра", then "раму" from the list
        s.press("Пробел" if ch == " " else ch)
    s.press("СЛОВА")
    wait_equal(lambda: (session.read()["items"], session.read()["selected"]), (["раму"], 0),
               "the list's one completion of ра, chosen on entry")
    session.keys("Return")
    wait_for(lambda: s.text().endswith(PHRASE), what="the word from the list typed")
    s.cursor = next(cell for cell, c in s.layout.cells.items() if c == "СЛОВА")
    s.press("ВЫХОД")
    check_equal(s.program.wait_exit(timeout=60), 0, "the exit status after ВЫХОД")
    with open(kept, "rb") as f:
        check_equal(f.read().decode("cp1251").replace("\r\n", "\n"), "Текст:\n" + PHRASE, "the kept text")
    check_equal(s.program.output().replace("\r\n", "\n"), "Текст:\n" + PHRASE, "the text --print wrote to standard output")


def test_a_bad_layouts_file_shows_the_box_and_goes_on(subject, out_dir):
    session, exe, name = subject
    work = make_work_folder(os.path.dirname(name), os.path.basename(name))
    with open(os.path.join(work, "set.inf"), "wb") as f:
        f.write(b"not a number\r\n")
    program = session.launch(["wine", exe], work, os.path.join(work, "fivekeys"))
    box = session.find_window(program, f"^{BOX_TITLE}$", timeout=60)
    message = " ".join(text for kind, text in session.read(BOX_TITLE)["controls"] if kind == "static")
    check("set.inf" in message, f"the box names the file: {message!r}")
    session.xdotool("windowactivate", "--sync", box)
    session.keys("Return")
    wait_for(lambda: any(kind == "static" and text.startswith("Вершин") for kind, text in session.read()["controls"]),
             what="the window going on after the box")
    session.keys("alt+F4")
    check_equal(program.wait_exit(timeout=60), 0, "the exit status after the window's close")


def test_one_switch_types_da(subject, out_dir):
    session, exe, name = subject
    work = make_work_folder(os.path.dirname(name), os.path.basename(name))
    s = Run(session, exe, work, ["--scan=one", "--step=1000"])
    watch, texts = session.watch_focus()
    try:
        def row_reading(r):
            return f"Ряд {r + 1}: " + ", ".join(spoken(s.layout.cells[(r, c)], s.names) for c in range(s.layout.cols)
                                                 if (r, c) in s.layout.cells)

        def pick(want):
            while True:
                try:
                    now = texts.get(timeout=60)
                except queue.Empty:
                    raise E2EError(f"{want!r} was never marked") from None
                if now == want:
                    session.keys("Return", delay=0)
                    return

        for ch in "да":
            cell = next(cell for cell, c in s.layout.cells.items() if c == ch)
            pick(row_reading(cell[0]))
            pick(spoken(ch, s.names))
            wait_for(lambda: s.text().endswith("да"[:"да".index(ch) + 1]), what=f"{ch!r} typed", timeout=30)
    finally:
        stop_process(watch)
    check_equal(s.text(), "Текст:\r\nда", "the text typed by one switch")


def test_the_window_at_120_dpi(subject, out_dir):
    session, exe, name = subject
    work = make_work_folder(os.path.dirname(name), os.path.basename(name))
    session.set_dpi(120)
    try:
        s = Run(session, exe, work)
        check_equal(len([1 for kind, _ in session.read()["controls"] if kind == "button"]), len(s.layout.cells),
                    "the keys shown at 120 dpi")
        s.grab(os.path.join(out_dir, "win32-120dpi.png"))
        s.program.stop()
    finally:
        session.set_dpi(96)


def test_installs_starts_from_its_menu_entry_and_uninstalls(subject, out_dir):
    session, exe, name = subject
    if not os.path.exists(SETUP):
        raise E2EError(f"no installer at {SETUP!r}")
    subprocess.run(["wine", SETUP, "/S"], env=session.env, capture_output=True, timeout=300, check=True)
    folder = "C:\\Program Files\\fivekeys"
    menu = os.path.join(session.env["WINEPREFIX"], "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                        "Programs", "fivekeys")
    check_equal(sorted(os.listdir(menu)), sorted(entry + ".lnk" for entry, _, _ in MENU), "the Start-menu entries")
    commands = {}
    for entry, arguments, set_folder in MENU:
        out = subprocess.run(["wine", SHORTCUT_OF, windows_path(os.path.join(menu, entry + ".lnk"))], env=session.env,
                             capture_output=True, timeout=60)
        target, args, work = out.stdout.decode("utf-8").replace("\r", "").split("\n")[:3]
        check_equal((target.lower(), args, work.lower()),
                    ((folder + "\\fivekeys.exe").lower(), arguments, (folder + set_folder).lower()), f"{entry!r}")
        commands[entry] = (target, args.split(), work)
    for set_folder in ("", "/fast", "/scan"):
        for data in ("set.inf", "dictionary.txt", "text.txt"):
            with open(os.path.join(SHIPPED_DATA + set_folder, data), "rb") as f, \
                 open(os.path.join(unix_path(session, folder + set_folder.replace("/", "\\")), data), "rb") as g:
                check(f.read() == g.read(), f"the installed {set_folder or 'default'} set's {data}")

    # The default entry's command, in its folder: the shipped set, typed into and kept in %APPDATA%.
    target, args, work = commands[MENU[0][0]]
    s = Run(session, target, unix_path(session, work), args, logs=os.path.join(out_dir, "installed"))
    program = s.program
    check_equal(len([1 for kind, _ in session.read()["controls"] if kind == "button"]), len(s.layout.cells),
                "the shipped set's keys")
    s.press("д")
    s.press("ВЫХОД")
    check_equal(program.wait_exit(timeout=60), 0, "the exit status after ВЫХОД")
    users = os.path.join(session.env["WINEPREFIX"], "drive_c", "users")
    kept = [os.path.join(users, user, "AppData", "Roaming", "fivekeys", "text.txt") for user in os.listdir(users)]
    kept = [path for path in kept if os.path.exists(path)]
    check(kept, "the text kept in %APPDATA%\\fivekeys")
    with open(kept[0], "rb") as f:
        # A kept text of its own starts empty and is written in UTF-8, on Windows as on Linux.
        check_equal(f.read().rstrip(b"\r\n"), "д".encode("utf-8"), "the kept text: the typed letter, in UTF-8")

    # The uninstaller copies itself aside and returns at once: wine's end is the copy's end.
    subprocess.run(["wine", unix_path(session, folder + "\\uninstall.exe"), "/S"], env=session.env,
                   capture_output=True, timeout=300, check=True)
    subprocess.run(["wineserver", "-w"], env=session.env, capture_output=True, timeout=300)
    check(not os.path.exists(unix_path(session, folder)), "the program's folder removed")
    check(not os.path.exists(menu), "the Start-menu entries removed")


if __name__ == "__main__":
    run_suite("e2e_win32", (test_types_a_phrase_keeps_and_prints_it, test_a_bad_layouts_file_shows_the_box_and_goes_on,
                            test_one_switch_types_da, test_the_window_at_120_dpi,
                            test_installs_starts_from_its_menu_entry_and_uninstalls),
              start, session_class=WineSession)
