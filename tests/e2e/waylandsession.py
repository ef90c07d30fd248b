"""A private Wayland session for end-to-end tests.

A headless sway compositor instead of the X server, with the same session D-Bus and accessibility bus as
XSession: programs run on Qt's native Wayland platform, keys come from wtype's virtual keyboards and
screenshots from grim. sway refuses to run as root, so under root it runs as the unprivileged user nobody,
in a runtime folder of that user's; the programs run as ourselves and reach its socket by its full path.
"""

import glob
import json
import os
import shutil
import subprocess
import tempfile

from checks import DEFAULT_TIMEOUT, E2EError, SessionUnavailable, check_not_blank, wait_for
from xsession import XSession

NOBODY = 65534
SCREEN = (1280, 1024)


class WaylandSession(XSession):
    qt_platform = "wayland"

    def __init__(self, accessibility=True):
        super().__init__(accessibility)
        self.ipc = None
        self._folders = []  # removed by close()

    def _private_folder(self, owner=None):
        folder = tempfile.mkdtemp(prefix="fivekeys-wayland.")  # mode 0700
        self._folders.append(folder)
        if owner is not None:
            os.chown(folder, owner, owner)
        return folder

    def _start_display(self):
        missing = [tool for tool in ("sway", "swaymsg", "wtype", "grim") if not shutil.which(tool)]
        if missing:
            raise SessionUnavailable(f"not installed: {', '.join(missing)}")
        as_root = os.geteuid() == 0
        runtime = self._private_folder(NOBODY if as_root else None)
        config = os.path.join(runtime, "config")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]}\nxwayland disable\n")
        if as_root:
            os.chown(config, NOBODY, NOBODY)
        env = {"PATH": os.environ.get("PATH", os.defpath), "HOME": runtime, "XDG_RUNTIME_DIR": runtime,
               # No screen, no input device, no GPU: one virtual output drawn by the CPU.
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        argv = ["sway", "-c", config]
        if as_root:
            argv = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--pdeathsig", "TERM",
                    *argv]
        log_path = os.path.join(self._private_folder(), "sway.log")
        with open(log_path, "w") as log:
            proc = self._spawn(argv, env=env, stdout=log, stderr=subprocess.STDOUT)

        def sockets():
            if proc.poll() is not None:
                return "ended"
            found = [p for p in glob.glob(os.path.join(runtime, "wayland-*")) if not p.endswith(".lock")]
            ipc = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
            return (found[0], ipc[0]) if found and ipc else None

        try:
            ready = wait_for(sockets, 30, "sway's sockets")
        except E2EError:
            ready = None
        if ready in (None, "ended"):
            with open(log_path, errors="replace") as f:
                tail = f.read()[-2000:]
            raise SessionUnavailable(f"the headless sway compositor did not start; its log ends:\n{tail}")
        socket, self.ipc = ready
        self.env.pop("DISPLAY", None)  # nothing may fall back to X
        self.env["WAYLAND_DISPLAY"] = socket
        self.env["XDG_RUNTIME_DIR"] = self._private_folder() if as_root else runtime
        # The seat has a keyboard only while some virtual keyboard exists; between two wtype calls it would
        # lose it, and the keys of the next call could be dropped. This one lives as long as the session.
        self._spawn(["wtype", "-s", "1000000000"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        super().close()
        for folder in self._folders:
            shutil.rmtree(folder, ignore_errors=True)
        self._folders.clear()

    # ---- windows, keys and screenshots ----

    def swaymsg(self, *args):
        result = subprocess.run(["swaymsg", "-s", self.ipc, *args], env=self.env, capture_output=True, text=True,
                                timeout=30)
        if result.returncode != 0:
            raise E2EError(f"swaymsg {' '.join(args)} failed: {result.stdout}{result.stderr}")
        return result.stdout

    def _windows(self):
        """Every window of the compositor's tree, as sway describes it."""
        found, nodes = [], [json.loads(self.swaymsg("-t", "get_tree"))]
        while nodes:
            node = nodes.pop()
            if node.get("pid"):
                found.append(node)
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def _window(self, window):
        for node in self._windows():
            if str(node["id"]) == str(window):
                return node
        raise E2EError(f"no window {window} in the compositor")

    def find_window(self, program, title, timeout=DEFAULT_TIMEOUT):
        def shown():
            if program.proc.poll() is not None:
                raise E2EError(f"the program ended; stderr:\n{program.errors()}")
            return next((n for n in self._windows() if n["pid"] == program.proc.pid and n.get("name") == title
                         and n.get("visible")), None)

        try:
            node = wait_for(shown, timeout, f"a window named {title!r}")
        except E2EError as e:
            raise E2EError(f"{e}; stderr:\n{program.errors()}") from None
        self.swaymsg(f"[con_id={node['id']}] focus")
        return str(node["id"])

    @staticmethod
    def _wtype_keys(name):
        """wtype's arguments for one xdotool-style key name such as Left, Return or shift+Tab."""
        *modifiers, key = name.split("+")
        modifiers = [m.lower() for m in modifiers]
        return ([a for m in modifiers for a in ("-M", m)] + ["-k", key]
                + [a for m in reversed(modifiers) for a in ("-m", m)])

    def wtype(self, *args):
        result = subprocess.run(["wtype", *args], env=self.env, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise E2EError(f"wtype {' '.join(args)} failed: {result.stderr.strip()}")

    def keys(self, *names, delay=60):
        args = []
        for name in names:
            if args:
                args += ["-s", str(delay)]
            args += self._wtype_keys(name)
        if args:
            self.wtype(*args)

    def hold(self, name, seconds):
        # The program repeats a held key itself, at the rate the compositor announces.
        self.wtype("-P", name, "-s", str(int(seconds * 1000)), "-p", name)

    def autorepeat_on(self):
        # Under Wayland the client repeats held keys, at the rate and delay the compositor announces; sway
        # announces a repeat by default.
        return True

    def screenshot(self, window, path):
        """The window's content (without the compositor's title bar) as a PNG file."""
        rect = self._window(window)["rect"]
        subprocess.run(["grim", "-g", f"{rect['x']},{rect['y']} {rect['width']}x{rect['height']}", path],
                       env=self.env, check=True, timeout=60, capture_output=True)
        return check_not_blank(path)
