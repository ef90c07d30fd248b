"""A private X session for end-to-end tests.

Starts Xvfb on a free display, a session D-Bus and the accessibility bus, runs programs in it, presses real
keys with xdotool and takes screenshots; a program's window is read through AT-SPI (atspi_queries). Run under
/usr/bin/python3, whose pyatspi this needs. Everything started here is stopped by close(), also when a test
fails.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from atspi_queries import AccessibleWindow
from checks import DEFAULT_TIMEOUT, E2EError, check, check_not_blank, wait_for


def _die_with_parent():
    # A child must not outlive the test when the test itself is killed (say, by a CTest timeout).
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def x11_library():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    return x11


def _can_open(number):
    x11 = x11_library()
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


class Program(AccessibleWindow):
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
        # The programs' caches (the dictionary's image) stay inside the session: its first start builds.
        self._cache = tempfile.mkdtemp(prefix="fivekeys-cache-")
        self.env["XDG_CACHE_HOME"] = self._cache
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
        shutil.rmtree(self._cache, ignore_errors=True)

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
        x11 = x11_library()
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
        x11 = x11_library()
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
        x11 = x11_library()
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


# SIGTERM (a CTest timeout, a user's kill) unwinds like an error, so close() still runs.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
