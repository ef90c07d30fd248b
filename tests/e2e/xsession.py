"""A private X session for end-to-end tests.

Starts Xvfb on a free display, a session D-Bus and the accessibility bus, runs programs in it, presses real
keys with xdotool, takes screenshots and reads windows through AT-SPI. Run under /usr/bin/python3, whose
pyatspi this needs. Everything started here is stopped by close(), also when a test fails.
"""

import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import traceback

DEFAULT_TIMEOUT = 60.0  # generous: the suite also runs in a sanitizer build, many times slower


class E2EError(AssertionError):
    """A failed expectation or a step that did not happen in time."""


class SessionUnavailable(E2EError):
    """The session cannot be had on this machine (say, its display server will not start): a skip, not a fault."""


def _die_with_parent():
    # A child must not outlive the test when the test itself is killed (say, by a CTest timeout).
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def _x11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    return x11


def _can_open(number):
    x11 = _x11()
    dpy = x11.XOpenDisplay(f":{number}".encode())
    if dpy:
        x11.XCloseDisplay(dpy)
    return bool(dpy)


def whole_lines(path):
    """The complete lines a program has written to a file so far (none while the file does not exist); a
    line still being written is left for the next read."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().split("\n")[:-1]
    except FileNotFoundError:
        return []


def stop_process(proc, grace=10):
    """Ends a child: asks it to stop, and kills it if it has not within `grace` seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def wait_for(probe, timeout=DEFAULT_TIMEOUT, what="condition", interval=0.05):
    """Calls probe() until it returns something truthy and returns that. An exception in probe counts as
    "not yet" (the accessibility tree changes under our feet); after timeout the last outcome is reported."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = probe()
            if value:
                return value
            last = repr(value)
        except Exception as e:  # noqa: BLE001 - retried, then reported
            last = f"{type(e).__name__}: {e}"
        if time.monotonic() > deadline:
            raise E2EError(f"timed out waiting for {what}; last seen: {last}")
        time.sleep(interval)


def wait_equal(read, expected, what, timeout=DEFAULT_TIMEOUT):
    """Waits until read() returns expected; on timeout says what it returned last."""
    seen = []

    def probe():
        seen[:] = [read()]
        return seen[0] == expected

    try:
        wait_for(probe, timeout, what)
    except E2EError:
        if not seen:
            raise
        raise E2EError(f"{what}: expected {expected!r}, still {seen[0]!r} after {timeout} s") from None


class Program:
    """A program started in the session: its process, its output files and, once found, its window."""

    def __init__(self, session, proc, stdout_path, stderr_path):
        self.session = session
        self.proc = proc
        self.stdout_path = stdout_path
        self.stderr_path = stderr_path
        self.window = None

    def output(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def errors(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits for the program's visible window named title, gives it the input focus and returns its id."""
        self.window = self.session.find_window(self, title, timeout)
        return self.window

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EError(f"the program did not end within {timeout} s") from None

    def stop(self):
        stop_process(self.proc)

    # ---- the window's accessible tree ----

    def a11y_root(self):
        """The program's application object on the accessibility bus, fresh (no cached states or names)."""
        pyatspi = self.session.pyatspi()
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.proc.pid:
                app.clearCache()
                return app
        raise E2EError(f"process {self.proc.pid} is not on the accessibility bus")

    def nodes(self, role=None, name=None, showing_only=True):
        """Accessible objects of the window, depth first, filtered by role name and name."""
        pyatspi = self.session.pyatspi()
        found = []

        def walk(node):
            states = node.getState()
            if showing_only and not states.contains(pyatspi.STATE_SHOWING):
                return
            if (role is None or node.getRoleName() == role) and (name is None or node.name == name):
                found.append(node)
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is not None:
                    walk(child)

        walk(self.a11y_root())
        return found

    def node(self, role, name=None):
        found = self.nodes(role, name)
        if not found:
            raise E2EError(f"no {role} {name or ''} is showing")
        return found[0]

    def focused_button(self):
        """The name of the push button with the focus, or None."""
        pyatspi = self.session.pyatspi()
        for button in self.nodes("push button"):
            if button.getState().contains(pyatspi.STATE_FOCUSED):
                return button.name
        return None

    def editor(self):
        """The enabled multi-line editor: its text (as Qt has it: Unicode, line breaks as \\n), caret, selection
        (start, end) or None, and whether it has the focus."""
        pyatspi = self.session.pyatspi()
        for node in self.nodes("text"):
            states = node.getState()
            if states.contains(pyatspi.STATE_MULTI_LINE) and states.contains(pyatspi.STATE_ENABLED):
                text = node.queryText()
                selection = text.getSelection(0) if text.getNSelections() > 0 else None
                if selection is not None and selection[0] == selection[1]:
                    selection = None
                return {
                    "text": text.getText(0, -1),
                    "caret": text.caretOffset,
                    "selection": tuple(selection) if selection else None,
                    "focused": states.contains(pyatspi.STATE_FOCUSED),
                }
        raise E2EError("no enabled multi-line editor is showing")

    def list_box(self):
        """The list: (item names in order, the name of the selected item or None, whether it has the focus)."""
        pyatspi = self.session.pyatspi()
        box = self.node("list")
        items, selected = [], None
        for i in range(box.childCount):
            item = box.getChildAtIndex(i)
            items.append(item.name)
            if item.getState().contains(pyatspi.STATE_SELECTED):
                selected = item.name
        return items, selected, box.getState().contains(pyatspi.STATE_FOCUSED)

    def labels(self):
        return [label.name for label in self.nodes("label")]

    def check_no_sanitizer_report(self):
        report = [line for line in self.errors().splitlines()
                  if "runtime error:" in line or "Sanitizer" in line]
        check(not report, "sanitizer report on stderr:\n" + "\n".join(report[:20]))


class XSession:
    """Xvfb, optionally with a session D-Bus and the accessibility bus. Use it as a context manager."""

    qt_platform = "xcb"

    def __init__(self, accessibility=True, screen="1280x1024x24"):
        self.accessibility = accessibility
        self.screen = screen
        self.display = None
        self.env = {k: v for k, v in os.environ.items() if k not in ("AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM")}
        self._services = []  # stopped in reverse order
        self._programs = []
        self._xvfb = None
        self._pyatspi = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- start and stop ----

    def start(self):
        self._start_display()
        if self.accessibility:
            self._start_dbus()
            self._start_a11y_bus()
        # AT-SPI in this process reads these when first used.
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS") if k in self.env})
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def _spawn(self, argv, env=None, **kw):
        proc = subprocess.Popen(argv, env=self.env if env is None else env, stdin=subprocess.DEVNULL,
                                preexec_fn=_die_with_parent, **kw)
        self._services.append(proc)
        return proc

    def _start_display(self):
        # The first display number without a lock file or socket. Xvfb creates the lock atomically itself, so
        # when a parallel run claims the same number first, ours exits at once and we go on to the next one.
        for number in range(20, 200):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            proc = self._spawn(["Xvfb", f":{number}", "-noreset", "-nolisten", "tcp", "-screen", "0", self.screen],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: proc.poll() is not None or _can_open(number), 30, f"Xvfb on :{number}")
            if proc.poll() is None:
                self._xvfb, self.display = proc, number
                self.env["DISPLAY"] = f":{number}"
                return
        raise E2EError("no free X display number")

    def _start_dbus(self):
        proc = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([proc.stdout], [], [], 30)
        address = proc.stdout.readline().strip() if ready else ""
        if not address:
            raise E2EError("the session D-Bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_a11y_bus(self):
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def owned():
            out = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                env=self.env, capture_output=True, text=True, timeout=10).stdout
            return "boolean true" in out

        wait_for(owned, 30, "the accessibility bus launcher to own org.a11y.Bus")

    def close(self):
        for program in self._programs:
            program.stop()
        for proc in reversed(self._services):
            stop_process(proc)
            if proc.stdout:
                proc.stdout.close()
        self._services.clear()
        if self.display is not None and self._xvfb is not None:
            # The server removes its lock and socket when it ends normally; after a kill we do.
            lock = f"/tmp/.X{self.display}-lock"
            try:
                with open(lock) as f:
                    if f.read().strip() == str(self._xvfb.pid):
                        os.remove(lock)
                        os.remove(f"/tmp/.X11-unix/X{self.display}")
            except OSError:
                pass
        self.display = None

    # ---- programs and keys ----

    def launch(self, argv, cwd, log_prefix, extra_env=None):
        """Starts argv in the folder cwd with accessibility on; its output goes to log_prefix.out/.err."""
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM=self.qt_platform, **(extra_env or {}))
        out_path, err_path = log_prefix + ".out", log_prefix + ".err"
        with open(out_path, "w") as out, open(err_path, "w") as err:
            proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    preexec_fn=_die_with_parent)
        program = Program(self, proc, out_path, err_path)
        self._programs.append(program)
        return program

    def find_window(self, program, title, timeout):
        """The id of program's visible window named title, once it shows, with the input focus given to it."""
        try:
            out = self.xdotool("search", "--sync", "--onlyvisible", "--name", title, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError(f"no window named {title!r} within {timeout} s; stderr:\n{program.errors()}") from None
        window = out.split()[0]
        self.xdotool("windowfocus", "--sync", window)
        return window

    def xdotool(self, *args, timeout=30):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            raise E2EError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def keys(self, *names, delay=60):
        """Presses and releases each key in turn (xdotool key names: Left, Return, Tab, shift+Tab...)."""
        if names:
            self.xdotool("key", "--delay", str(delay), *names)

    def hold(self, name, seconds):
        """Holds a key down for a while, so that the server's auto-repeat runs, then releases it."""
        self.xdotool("keydown", name)
        time.sleep(seconds)
        self.xdotool("keyup", name)

    def autorepeat_on(self):
        """Switches the server's key auto-repeat on (what `xset r on` does) and says whether it is on."""
        x11 = _x11()
        dpy = x11.XOpenDisplay(f":{self.display}".encode())
        if not dpy:
            raise E2EError("cannot open the display")

        class KeyboardState(ctypes.Structure):
            _fields_ = [("key_click_percent", ctypes.c_int), ("bell_percent", ctypes.c_int),
                        ("bell_pitch", ctypes.c_uint), ("bell_duration", ctypes.c_uint),
                        ("led_mask", ctypes.c_ulong), ("global_auto_repeat", ctypes.c_int),
                        ("auto_repeats", ctypes.c_char * 32)]

        try:
            x11.XAutoRepeatOn(dpy)
            x11.XSync(dpy, 0)
            state = KeyboardState()
            x11.XGetKeyboardControl(dpy, ctypes.byref(state))
            return state.global_auto_repeat == 1  # AutoRepeatModeOn
        finally:
            x11.XCloseDisplay(dpy)

    def set_resources(self, text):
        """Sets the X resources that programs read at start-up (what `xrdb` does), e.g. "Xft.dpi:\t192\n"."""
        x11 = _x11()
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        dpy = x11.XOpenDisplay(f":{self.display}".encode())
        if not dpy:
            raise E2EError("cannot open the display")
        try:
            data = text.encode()
            atom = x11.XInternAtom(dpy, b"RESOURCE_MANAGER", 0)
            x11.XChangeProperty(dpy, x11.XDefaultRootWindow(dpy), atom, 31, 8, 0, data, len(data))  # XA_STRING
            x11.XSync(dpy, 0)
        finally:
            x11.XCloseDisplay(dpy)

    def window_icons(self, window):
        """The window's _NET_WM_ICON: a list of (width, height, pixels), pixels as ARGB integers row by row."""
        x11 = _x11()
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        dpy = x11.XOpenDisplay(f":{self.display}".encode())
        if not dpy:
            raise E2EError("cannot open the display")
        try:
            atom = x11.XInternAtom(dpy, b"_NET_WM_ICON", 0)
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            status = x11.XGetWindowProperty(dpy, int(window), atom, 0, 1 << 24, 0, 6,  # XA_CARDINAL
                                            ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                            ctypes.byref(after), ctypes.byref(data))
            if status != 0 or not data.value:
                return []
            try:
                # Format 32 comes as C longs, whatever their width.
                values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value]) if fmt.value == 32 else []
            finally:
                x11.XFree(data)
        finally:
            x11.XCloseDisplay(dpy)
        icons = []
        while len(values) >= 2:
            width, height = values[0], values[1]
            pixels = [v & 0xFFFFFFFF for v in values[2:2 + width * height]]
            if width * height == 0 or len(pixels) < width * height:
                raise E2EError(f"a malformed _NET_WM_ICON: {width}x{height} with {len(values) - 2} values left")
            icons.append((width, height, pixels))
            values = values[2 + width * height:]
        return icons

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", str(window), path], env=self.env, check=True, timeout=60,
                       capture_output=True)
        return check_not_blank(path)

    def pyatspi(self):
        if self._pyatspi is None:
            import pyatspi  # noqa: PLC0415 - only once the session's buses are in the environment
            self._pyatspi = pyatspi
        return self._pyatspi


class Runner:
    """Runs named test functions, reports each, and ends the script with a summary line and exit code."""

    def __init__(self, suite):
        self.suite = suite
        self.passed = 0
        self.failed = 0

    def run(self, name, fn, *args):
        print(f"--- {name}", flush=True)
        try:
            fn(*args)
        except Exception as e:  # noqa: BLE001 - every failure is reported, the next test still runs
            self.failed += 1
            if not isinstance(e, E2EError):  # a fault of the test itself: show where
                traceback.print_exc(file=sys.stdout)
            print(f"FAIL {name}: {type(e).__name__}: {e}", flush=True)
        else:
            self.passed += 1
            print(f"ok   {name}", flush=True)

    def finish(self):
        print(f"{self.suite}: {self.passed} passed, {self.failed} failed", flush=True)
        sys.exit(0 if self.failed == 0 and self.passed > 0 else 1)

    def abort(self, error):
        """The session itself could not be set up: no test could run."""
        print(f"{self.suite}: cannot run: {type(error).__name__}: {error}", flush=True)
        sys.exit(1)

    def skip(self, reason):
        """This machine cannot give the tests what they need; nothing was tested."""
        print(f"{self.suite}: skipped: {reason}", flush=True)
        sys.exit(77)


def check_not_blank(path):
    """Fails when the screenshot at path shows fewer than three colours: nothing was painted."""
    colours = subprocess.run(["convert", path, "-format", "%k", "info:"], capture_output=True, text=True,
                             timeout=60).stdout.strip()
    if not colours.isdigit() or int(colours) < 3:
        raise E2EError(f"screenshot {path} looks blank ({colours} colours)")
    return path


def run_suite(suite, tests, fixture, session_class=XSession):
    """The whole of a test script: `python3 SCRIPT BINARY OUTPUT_FOLDER`. One session (by default an X session)
    for all tests; each test gets `fixture(session, binary, folder, test_name)`, a context manager, and the
    output folder. A session this machine cannot have ends the script with 77, CTest's skip."""
    if len(sys.argv) != 3:
        sys.exit(f"usage: {suite}.py BINARY OUTPUT_FOLDER")
    binary, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    runner = Runner(suite)
    try:
        with session_class() as session, tempfile.TemporaryDirectory(prefix=suite + ".") as folder:
            check(session.autorepeat_on(), "the session's key auto-repeat cannot be switched on")

            def run(test):
                with fixture(session, binary, folder, test.__name__) as subject:
                    test(subject, out_dir)

            for test in tests:
                runner.run(test.__name__, run, test)
    except SessionUnavailable as e:
        runner.skip(e)
    except E2EError as e:
        runner.abort(e)
    runner.finish()


def check(condition, message):
    if not condition:
        raise E2EError(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise E2EError(f"{what}: expected {expected!r}, got {actual!r}")


# SIGTERM (a CTest timeout, a user's kill) unwinds like an error, so close() still runs.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
