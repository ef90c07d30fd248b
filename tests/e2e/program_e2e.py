#!/usr/bin/python3
"""The program in a real X server, typing Russian text with the four arrows and Enter only.

Usage: program_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER

Each test starts the program in a fresh folder holding small data files, walks the on-screen keyboard by
real key presses and reads the editor, the word list, the labels and the focused key through the
accessibility bus. The walks are computed from set.inf by the same rules the keyboard follows.
"""

import collections
import contextlib
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import E2EError, check, check_equal, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402

TITLE = "Набор текста пятью клавишами"
SHIPPED_LAYOUTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "set.inf")
DICTIONARY = ["привет", "привал", "при", "мама", "мыла", "раму"]
START_TEXT = "Текст:"
ALPHABET = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя-"  # the order of completions; the hyphen counts as a letter
COMMAND_KEYS = ["<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"]
STEPS = {"Left": (0, -1), "Up": (-1, 0), "Right": (0, 1), "Down": (1, 0)}


def spoken(caption, layout_names):
    """What a screen reader says for a key: its caption, unless the caption does not read aloud."""
    if caption in layout_names:
        return "Раскладка " + caption
    return {"<-": "Стереть", "-": "Дефис"}.get(caption, caption)


def is_letter(ch):
    return ch.lower() in ALPHABET


# ---- the keyboard as the program builds it ----

class Layout:
    """One layout's grid of captions: character keys, a switch key per other layout, the command keys with
    the extra ones (their captions, in the order --extra-keys gives them) before ВЫХОД."""

    def __init__(self, index, names, cols, keys, extras=()):
        captions = ["Пробел" if ch == " " else ch for ch in keys]
        captions += [name for j, name in enumerate(names) if j != index] + COMMAND_KEYS[:-1] + list(extras)
        captions += COMMAND_KEYS[-1:]
        self.name = names[index]
        self.cols = cols
        self.rows = (len(captions) + cols - 1) // cols
        self.cells = {divmod(i, cols): caption for i, caption in enumerate(captions)}
        self.last = divmod(len(captions) - 1, cols)

    def step(self, cell, key):
        """The cell an arrow's release moves the cursor to: wrapping, and empty cells land on the last key."""
        if cell == self.last and key == "Right":
            return (cell[0], 0)
        dr, dc = STEPS[key]
        moved = ((cell[0] + dr) % self.rows, (cell[1] + dc) % self.cols)
        return moved if moved in self.cells else self.last

    def path(self, start, caption):
        """A shortest list of arrow keys from the cell start to the key captioned caption."""
        paths = {start: []}
        queue = collections.deque([start])
        while queue:
            cell = queue.popleft()
            if self.cells[cell] == caption:
                return paths[cell]
            for key in STEPS:
                nxt = self.step(cell, key)
                if nxt not in paths:
                    paths[nxt] = paths[cell] + [key]
                    queue.append(nxt)
        raise E2EError(f"no key {caption!r} in layout {self.name}")


def read_layouts(path, extras=()):
    lines = open(path, encoding="cp1251", newline="").read().replace("\r", "").split("\n")
    count = int(lines[0])
    names = lines[1:1 + count]
    rest = lines[1 + count:]
    return [Layout(i, names, int(rest[2 * i]), rest[2 * i + 1], extras) for i in range(count)]


# ---- what the editor and the word list should show ----

def current_word(text, caret):
    """The selection the program keeps: the letters before the caret, else the one character before it."""
    start = caret
    while start > 0 and is_letter(text[start - 1]):
        start -= 1
    if start == caret and caret > 0:
        start -= 1
    return (start, caret) if start < caret else None


def completions(prefix):
    if any(not is_letter(ch) for ch in prefix):
        return []
    words = sorted(set(DICTIONARY), key=lambda w: [ALPHABET.index(ch) for ch in w])
    return [w for w in words if w.startswith(prefix.lower())][:100]


class Fivekeys:
    """One run of the program: the keyboard's state as the test expects it, and what the window shows."""

    def __init__(self, xsession, binary, folder, layouts, args=(), env=None):
        self.x = xsession
        self.binary, self.folder = binary, folder
        self.layouts = layouts
        self.current = 0
        self.cursors = [(0, 0)] * len(layouts)
        self.text = START_TEXT + "\n"  # the editor's text as the test expects it
        self.caret = len(self.text)
        self.program = xsession.launch([binary, *args], folder, os.path.join(folder, "fivekeys"), env)
        self.window = self.program.wait_window(TITLE)
        self.expect_focus("а")

    # the keyboard

    def layout(self):
        return self.layouts[self.current]

    def focus_caption(self):
        return self.layout().cells[self.cursors[self.current]]

    def expect_focus(self, caption):
        names = [layout.name for layout in self.layouts]
        wait_equal(self.program.focused_button, spoken(caption, names), "focused key")

    def arrows(self, *keys):
        for key in keys:
            self.cursors[self.current] = self.layout().step(self.cursors[self.current], key)
        self.x.keys(*keys)
        self.expect_focus(self.focus_caption())

    def go(self, caption):
        self.arrows(*self.layout().path(self.cursors[self.current], caption))

    def press(self, caption):
        """Walks to the key and clicks it with Enter."""
        self.go(caption)
        self.x.keys("Return")

    # the text

    def expect_start_text(self):
        """Before the first key the text is as loaded, with the caret at its end and nothing listed."""
        wait_equal(self.editor_and_list, (self.text, self.caret, None, []), "the editor and list at start-up")

    def expect_text(self, what):
        selection = current_word(self.text, self.caret)
        selected = self.text[selection[0]:selection[1]] if selection else ""
        wait_equal(self.editor_and_list, (self.text, self.caret, selection, completions(selected)), what)

    def editor_and_list(self):
        memo = self.program.editor()
        return memo["text"], memo["caret"], memo["selection"], self.program.list_box()[0]

    def type(self, letters):
        for ch in letters:
            self.press("Пробел" if ch == " " else ch)
            self.text = self.text[:self.caret] + ch + self.text[self.caret:]
            self.caret += 1
            self.expect_text(f"after typing {ch!r}")

    def erase(self):
        self.press("<-")
        self.text = self.text[:self.caret - 1] + self.text[self.caret:]
        self.caret -= 1
        self.expect_text("after <-")

    def switch_layout(self, target):
        self.press(self.layouts[target].name)
        self.current = target
        self.expect_focus(self.focus_caption())
        wait_for(lambda: self.program.nodes("panel", "Клавиатура: " + self.layouts[target].name),
                 what=f"the keyboard's caption naming {self.layouts[target].name}")

    def check_clean_stderr(self):
        self.program.check_no_sanitizer_report()


def make_work_folder(folder, name, dictionary=DICTIONARY):
    """A fresh working folder named name in folder, holding the shipped layouts, the words and the start text."""
    work = os.path.join(folder, name)
    os.makedirs(work)
    shutil.copy(SHIPPED_LAYOUTS, os.path.join(work, "set.inf"))
    with open(os.path.join(work, "dictionary.txt"), "w", encoding="cp1251", newline="\n") as f:
        f.write("\n".join(dictionary) + "\n")
    with open(os.path.join(work, "text.txt"), "w", encoding="cp1251", newline="\n") as f:
        f.write(START_TEXT + "\n")
    return work


@contextlib.contextmanager
def start(xsession, binary, folder, name):
    """A fresh working folder with the data files, and the program started in it; stopped afterwards."""
    work = make_work_folder(folder, name)
    s = Fivekeys(xsession, binary, work, read_layouts(SHIPPED_LAYOUTS))
    try:
        yield s
    finally:
        s.program.stop()


# ---- the tests ----

def test_types_a_phrase_and_exits(s, out_dir):
    s.x.screenshot(s.window, os.path.join(out_dir, "program.png"))
    program = s.program
    words = len(set(DICTIONARY))
    nodes = len({w[:i] for w in DICTIONARY for i in range(len(w) + 1)})  # the root is the empty prefix
    info = [label for label in program.labels() if label.startswith("Вершин")]
    check(info and info[0].startswith(f"Вершин в дереве: {nodes};\nСлов в словаре: {words};"),
          f"statistics label: {program.labels()}")
    s.expect_start_text()
    check(program.nodes("panel", "Клавиатура: Строчные"), "the keyboard's caption at start-up")

    # A capital from the second layout; back on the first, its cursor is where it was left.
    s.switch_layout(1)
    s.type("М")
    s.switch_layout(0)
    check_equal(s.focus_caption(), "Прописные", "the first layout's cursor after switching back")
    s.type("ама мыла рамв")
    s.erase()
    s.type("у при")

    # The word list: the completions of "при", first one selected on entry; choose the third.
    s.press("СЛОВА")
    wait_equal(program.list_box, (["при", "привал", "привет"], "при", True), "the list after СЛОВА")
    check_equal(program.focused_button(), None, "focused key while in the list")
    s.x.keys("Down")
    wait_equal(lambda: program.list_box()[1], "привал", "selected word after Down")
    s.x.keys("Down")
    wait_equal(lambda: program.list_box()[1], "привет", "selected word after Down, Down")
    s.x.keys("Return")
    s.text = s.text[:-len("при")] + "привет"
    s.caret = len(s.text)
    s.expect_text("after choosing привет")
    s.expect_focus("СЛОВА")

    # Into the text: an arrow moves the caret and the word before it is selected; Enter goes back.
    s.press("ТЕКСТ")
    wait_for(lambda: program.editor()["focused"], what="the editor to have the focus")
    check_equal(program.focused_button(), None, "focused key while in the editor")
    s.x.keys("Left")
    wait_for(lambda: program.editor()["caret"] < s.caret, what="the caret to move left")
    s.caret = program.editor()["caret"]
    s.expect_text("after Left in the editor")
    s.x.keys("Return")
    s.expect_focus("ТЕКСТ")
    s.expect_text("after Enter in the editor")
    # Typing goes where the caret was left, and the erase key takes it out again.
    s.type("-")
    s.erase()
    check_equal(s.text, "Текст:\nМама мыла раму привет", "the typed text")

    s.press("ВЫХОД")
    code = program.wait_exit()
    s.check_clean_stderr()
    check(code == 0, f"exit code after ВЫХОД: {code}; stderr:\n{program.errors()[-2000:]}")


def test_arrows_wrap_around_the_grid(s, out_dir):
    walk = [("Left", "й"), ("Right", "а"), ("Up", "-"), ("Left", "ВЫХОД"), ("Right", "-"), ("Left", "ВЫХОД"),
            ("Left", "СЛОВА"), ("Right", "ВЫХОД"), ("Up", "ь"), ("Down", "ВЫХОД"), ("Down", "ж"),
            ("Right", "з"), ("Right", "и"), ("Up", "ВЫХОД"), ("Up", "ь"), ("Up", "с"), ("Down", "ь"),
            ("Right", "э"), ("Right", "ю"), ("Down", "ВЫХОД"),
            ("Right", "-"), ("Down", "а"), ("Left", "й"), ("Right", "а")]
    for key, caption in walk:
        check_equal(s.layout().cells[s.layout().step(s.cursors[0], key)], caption, "the test's own grid model")
        s.arrows(key)
    # Tab is not one of the five keys: the keyboard keeps the focus, so Enter types the letter of "а".
    s.x.keys("Tab", "shift+Tab", "Tab", "Return")
    s.text += "а"
    s.caret += 1
    s.expect_text("after Tab, Shift+Tab, Tab, Enter on а")
    # No word begins with "а": СЛОВА keeps the focus on the keyboard and the arrows go on working.
    s.press("СЛОВА")
    s.arrows("Right")
    check_equal(s.focus_caption(), "ВЫХОД", "the key after СЛОВА with an empty list, then Right")
    s.expect_text("after the walk")
    s.check_clean_stderr()


def test_held_enter_types_once_per_repeat(s, out_dir):
    s.x.hold("Return", 1.0)
    s.arrows("Right")  # handled after the whole hold: all its letters are in by then
    typed = s.program.editor()["text"][len(s.text):]
    check(len(typed) >= 2, f"the X server did not auto-repeat the held Enter: typed {typed!r}")
    check_equal(typed, "а" * len(typed), "letters typed by the held Enter")
    s.text += typed
    s.caret = len(s.text)
    s.expect_text("after the held Enter")
    s.check_clean_stderr()


def test_held_arrow_moves_one_cell(s, out_dir):
    s.x.hold("Right", 2.0)  # about thirty auto-repeats, each a chance to move too far
    s.x.keys("Return")  # handled after the whole hold: the letter shows where the focus ended
    typed = wait_for(lambda: s.program.editor()["text"][len(s.text):], what="a letter typed after the hold")
    check_equal((typed, s.program.focused_button()), ("б", "б"),
                "(letter typed, focused key) after holding Right on а for two seconds")
    s.check_clean_stderr()


def test_captions_are_whole_at_each_resolution(s, out_dir):
    """At 96, 120 and 192 dpi (the desktop's Xft.dpi) the window grows in proportion, the statistics stay
    inside it, and the screenshots show every caption whole."""
    s.program.stop()
    pyatspi = s.x.pyatspi()
    try:
        for dpi in (96, 120, 192):
            s.x.set_resources(f"Xft.dpi:\t{dpi}\n")
            program = s.x.launch([s.binary], s.folder, os.path.join(s.folder, f"fivekeys-{dpi}"))
            window = program.wait_window(TITLE)
            wait_for(lambda: any(label.startswith("Вершин") for label in program.labels()), what="Info filled")
            s.x.screenshot(window, os.path.join(out_dir, f"program-{dpi}dpi.png"))
            geometry = s.x.xdotool("getwindowgeometry", window)
            x, y = (int(v) for v in geometry.split("Position:")[1].split()[0].split(","))
            width, height = (int(v) for v in geometry.split("Geometry:")[1].split()[0].split("x"))
            check_equal((width, height), (round(848 * dpi / 120), round(560 * dpi / 120)),
                        f"the window's size at {dpi} dpi")
            info = [n for n in program.nodes("label") if n.name.startswith("Вершин")][0]
            check_equal(info.name.count("\n"), 3, "the statistics are four lines, however they are shown")
            box = info.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check(box.x + box.width <= x + width and box.y + box.height <= y + height,
                  f"the statistics at {dpi} dpi ({box.x},{box.y} {box.width}x{box.height}) leave the window "
                  f"({x},{y} {width}x{height})")
            program.check_no_sanitizer_report()
            program.stop()
    finally:
        s.x.set_resources("")


ICON_SIZES = {16, 24, 32, 48, 64, 128, 256}  # the images the program embeds


def check_carries_the_icon(x, window, what):
    """The window's _NET_WM_ICON holds the program's own icon at every embedded size: the raised blue key on
    light keys, on a transparent ground; not a toolkit's or window manager's generic one."""
    def square_sizes(icons):
        return {w for w, h, _ in icons if w == h}

    # The icon is set once the window stands drawn: it may come a moment after the window.
    try:
        wait_for(lambda: square_sizes(x.window_icons(window)) == ICON_SIZES, what=f"the icon of {what}", timeout=10)
    except E2EError:
        pass  # what the window has is reported just below
    icons = x.window_icons(window)
    check_equal(square_sizes(icons), ICON_SIZES, f"the square icon sizes of {what}")
    for size, _, pixels in icons:
        argb = [((p >> 24) & 255, (p >> 16) & 255, (p >> 8) & 255, p & 255) for p in pixels]
        opaque = [(r, g, b) for a, r, g, b in argb if a > 200]
        blue = sum(1 for r, g, b in opaque if b - r > 60)
        light = sum(1 for r, g, b in opaque if min(r, g, b) > 200)
        check(argb[0][0] == 0 and blue > len(argb) * 0.04 and light > len(argb) * 0.15,
              f"the {size} px icon of {what} is not the program's: corner alpha {argb[0][0]}, "
              f"{blue} blue and {light} light of {len(argb)} pixels")


def read_pixels(path):
    """A screenshot's (width, height, rows of (r, g, b))."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, timeout=60,
                         check=True).stdout
    magic, width, height, _, data = ppm.split(maxsplit=4)
    check(magic == b"P6", f"{path} did not convert to a binary PPM")
    width, height = int(width), int(height)
    return width, height, [[tuple(data[3 * (y * width + x):3 * (y * width + x) + 3]) for x in range(width)]
                           for y in range(height)]


def mark_edges(path, box):
    """Which edges of the focus mark inside box (x, y, width, height) of a screenshot are whole: a row of the
    mark's colour, taken from the left edge halfway down, from the left edge's column to the right edge's,
    near the top and near the bottom."""
    _, _, rows = read_pixels(path)
    x, y, width, height = box
    middle = rows[y + height // 2][x:x + width]
    # The left edge: the first run of one colour, a few pixels wide, that is neither the frame nor white.
    colour = next(c for c in middle[2:width // 4] if c != (255, 255, 255) and max(c) - min(c) > 60)
    left = x + middle.index(colour)
    right = x + max(i for i, c in enumerate(middle) if c == colour)
    whole = [all(c == colour for c in rows[row][left:right + 1]) for row in range(y, y + height)]
    quarter = height // 4
    return any(whole[:quarter]), any(whole[-quarter:])


def test_editor_mark_survives_scrolling(s, out_dir):
    """Scrolling copies the editor's pixels, the edges of its focus mark with them: after the caret has
    scrolled the text up and down, both the top and the bottom edge of the mark are still drawn."""
    s.program.stop()
    with open(os.path.join(s.folder, "text.txt"), "w", encoding="cp1251", newline="\n") as f:
        f.write("".join(f"Строка {i}\n" for i in range(40)))
    run = Fivekeys(s.x, s.binary, s.folder, s.layouts)
    try:
        run.press("ТЕКСТ")
        wait_for(lambda: run.program.editor()["focused"], what="the editor to have the focus")
        pyatspi = s.x.pyatspi()
        node = [n for n in run.program.nodes("text") if n.getState().contains(pyatspi.STATE_MULTI_LINE)][0]
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        geometry = s.x.xdotool("getwindowgeometry", run.window)
        wx, wy = (int(v) for v in geometry.split("Position:")[1].split()[0].split(","))
        for key in ("Up", "Down"):
            caret = run.program.editor()["caret"]
            run.x.keys(*[key] * 20, delay=60)
            wait_for(lambda: run.program.editor()["caret"] != caret, what=f"the caret to move {key}")
            time.sleep(0.3)  # the last repaint
            shot = os.path.join(out_dir, f"program-editor-scrolled-{key.lower()}.png")
            s.x.screenshot(run.window, shot)
            check_equal(mark_edges(shot, (e.x - wx, e.y - wy, e.width, e.height)), (True, True),
                        f"(top edge, bottom edge) of the editor's mark after scrolling {key}")
    finally:
        run.program.stop()


def test_window_carries_the_icon(s, out_dir):
    check_carries_the_icon(s.x, s.window, "the main window")


def error_box_showing(program):
    return bool(program.nodes("alert"))


def test_window_comes_back_after_an_error_box(s, out_dir):
    """Enter in an empty word list shows the index error; once the box is closed with a real key, the
    window has its keys again, with no window manager to give them back, and the focus where it was."""
    program = s.program
    s.press("ТЕКСТ")  # the caret stands after the last line break: nothing to list
    wait_for(lambda: program.editor()["focused"], what="the editor to have the focus")
    s.x.keys("Tab")
    wait_equal(program.list_box, ([], None, True), "the empty list with the focus")
    for attempt in ("first", "second"):
        s.x.keys("Return")
        wait_for(lambda: error_box_showing(program), what=f"the {attempt} error box")
        check(any(label.startswith("List index out of bounds (-1)") for label in program.labels()),
              f"the error box's text: {program.labels()}")
        windows = s.x.xdotool("search", "--onlyvisible", "--pid", str(program.proc.pid)).split()
        check(len(windows) >= 2, f"the window and the error box, as X windows: {windows}")
        for window in windows:
            check_carries_the_icon(s.x, window, f"window {window} while the error box shows")
        s.x.keys("Return")  # closes the box, which has the keys while it shows
        wait_for(lambda: not error_box_showing(program), what=f"the {attempt} error box to close")
        wait_equal(program.list_box, ([], None, True), f"the list with the focus after the {attempt} box")
    s.check_clean_stderr()


def image_of(session, dictionary):
    """Where the program keeps the image of a dictionary's tree: named by the FNV-1a hash of its full path."""
    h = 14695981039346656037
    for byte in os.path.realpath(dictionary).encode():
        h = ((h ^ byte) * 1099511628211) % 2 ** 64
    return os.path.join(session.env["XDG_CACHE_HOME"], "fivekeys", f"dictionary-{h:016x}.trie")


def test_a_later_start_reads_the_tree_an_earlier_one_built(s, out_dir):
    """A start that built the dictionary's tree leaves an image of it a few seconds later; the next start
    reads that instead of building the tree again, and counts and lists the same."""
    def info(program):
        return [label for label in program.labels() if label.startswith("Вершин")]
    built = info(s.program)
    s.program.stop()
    dictionary = os.path.join(s.folder, "dictionary.txt")
    image = image_of(s.x, dictionary)
    check(not os.path.exists(image), "an image of a dictionary written just now: its times could hide a change")
    # Left alone for two seconds, the file's times tell any later change of it.
    time.sleep(max(0.0, os.stat(dictionary).st_ctime + 2.2 - time.time()))
    builds = Fivekeys(s.x, s.binary, s.folder, s.layouts)
    wait_for(lambda: os.path.exists(image), 20, "the image, a few seconds after a start that built the tree")
    builds.program.stop()
    written = os.stat(image)

    reads = Fivekeys(s.x, s.binary, s.folder, s.layouts)
    try:
        check_equal(info(reads.program), built, "the statistics label of a start from the image")
        reads.type("при")
        time.sleep(4)  # a start that built the tree again would have written its image again by now
        now = os.stat(image)
        check_equal((now.st_ino, now.st_mtime_ns), (written.st_ino, written.st_mtime_ns), "the image, read and not written again")
        reads.check_clean_stderr()
    finally:
        reads.program.stop()


def test_the_menu_entries_keys_erase_a_word_and_put_a_text_aside(s, out_dir):
    """As the menu entries start it (the text kept, НОВЫЙ ТЕКСТ and СТЕРЕТЬ СЛОВО on): a word erased at
    once; a new text puts the old one in the history beside the kept text, once, and empties the editor;
    the next start goes on with the empty text."""
    s.program.stop()
    data = os.path.join(s.folder, "data-home")
    extras = ["НОВЫЙ ТЕКСТ", "СТЕРЕТЬ СЛОВО"]
    args = ["--save=auto", "--continue=on", "--extra-keys=new,erase-word"]
    env = {"XDG_DATA_HOME": data}
    first = Fivekeys(s.x, s.binary, s.folder, read_layouts(SHIPPED_LAYOUTS, extras), args, env)
    try:
        first.text = first.program.editor()["text"]
        first.caret = len(first.text)
        first.type("да нет")
        first.press("СТЕРЕТЬ СЛОВО")
        first.text, first.caret = first.text[:-3], first.caret - 3
        first.expect_text("after СТЕРЕТЬ СЛОВО")
        check(first.text.endswith("да "), f"the word went, the space before it stayed: {first.text!r}")
        put_aside = first.text
        first.press("НОВЫЙ ТЕКСТ")
        first.text, first.caret = "", 0
        wait_equal(lambda: first.program.editor()["text"], "", "the editor after НОВЫЙ ТЕКСТ")
        first.press("ВЫХОД")
        check_equal(first.program.wait_exit(), 0, "the exit status")
        first.check_clean_stderr()
    finally:
        first.program.stop()
    history = open(os.path.join(data, "fivekeys", "text.history.txt"), "rb").read()
    for encoding in ("utf-8", "cp1251"):  # as the kept text is written
        with contextlib.suppress(UnicodeDecodeError):
            held = history.decode(encoding).replace("\r", "")
            break
    check_equal(held.count("\n" + put_aside + "\n"), 1, f"the text put aside, once, in the history: {held!r}")
    check(held.startswith("--- ") and "новый текст ---" in held.split("\n")[0], f"the heading: {held!r}")
    check_equal(os.path.getsize(os.path.join(data, "fivekeys", "text.txt")), 0, "the kept text, empty")
    again = Fivekeys(s.x, s.binary, s.folder, read_layouts(SHIPPED_LAYOUTS, extras), args, env)
    try:
        wait_equal(lambda: again.program.editor()["text"], "", "the next start goes on with the new, empty text")
    finally:
        again.program.stop()


if __name__ == "__main__":
    run_suite("e2e_program", (test_types_a_phrase_and_exits, test_window_carries_the_icon,
                              test_arrows_wrap_around_the_grid,
                              test_held_enter_types_once_per_repeat, test_held_arrow_moves_one_cell,
                              test_window_comes_back_after_an_error_box,
                              test_captions_are_whole_at_each_resolution, test_editor_mark_survives_scrolling,
                              test_a_later_start_reads_the_tree_an_earlier_one_built,
                              test_the_menu_entries_keys_erase_a_word_and_put_a_text_aside),
              start)
