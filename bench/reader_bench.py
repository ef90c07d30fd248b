#!/usr/bin/python3
"""A screen reader following the program, side by side with the bare window (plain Qt widgets of the same
controls, keys that take the focus): each run is a private X session with Orca running headless, one
window, and the same key script at one pace. Per press it reports the accessibility events the window sent
and the D-Bus messages it sent or received on the accessibility bus (a passive monitor counts them), the
Return latency from the X event to the editor's repaint (a probe plugin inside the window), Orca's spoken
lines, and how long Orca stays busy after the last key.

Usage (the build writes a wrapper with the paths filled in: build/bench/reader_bench):
  reader_bench.py --plugins DIR --bare BINARY --data DIR --default-program BINARY
                  [--program LABEL=BINARY ...] [--paces 150,50] [--words N] [--idle-limit S]

Run it by hand: it needs Xvfb, orca, dbus-monitor and /usr/bin/python3 with pyatspi, like the Orca test.
"""

import argparse
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from orca_e2e import ORCA, SPEECH, TITLE  # noqa: E402
from checks import wait_for  # noqa: E402
from xsession import XSession, stop_process, whole_lines  # noqa: E402

XK = {"Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54, "Return": 0xFF0D}
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
QUIET_SECONDS = 1.0  # Orca is idle once its CPU time has not grown for this long


# ---- The key script: the bare window's binary writes it from the keyboard's own grid ----

def script(bare, layouts_path, words):
    """[(kind, key name)]: "arrow" moves, and Returns that type a "letter", a "space" or "erase"."""
    out = subprocess.run([bare, "--script", layouts_path, str(words)], capture_output=True, text=True,
                         timeout=60, check=True).stdout
    return [tuple(line.split()) for line in out.splitlines()]


# ---- Keys through XTest, with the send times ----

class Keyboard:
    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open the display")
        # Every press is released by the script; the server must not add presses of its own.
        self.x11.XAutoRepeatOff(self.dpy)
        self.codes = {name: self.x11.XKeysymToKeycode(self.dpy, sym) for name, sym in XK.items()}

    def send(self, name, press):
        self.xtst.XTestFakeKeyEvent(self.dpy, self.codes[name], 1 if press else 0, 0)
        self.x11.XFlush(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


# ---- What Orca says and how busy it is ----

class SpeechTail(threading.Thread):
    """Reads Orca's debug log as it grows and notes the wall time of every spoken line."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.lines = []  # (time.time(), text)
        self.stopping = threading.Event()

    def run(self):
        offset, rest = 0, b""
        while not self.stopping.is_set():
            try:
                with open(self.path, "rb") as f:
                    f.seek(offset)
                    chunk = f.read()
            except FileNotFoundError:
                chunk = b""
            offset += len(chunk)
            now = time.time()
            *whole, rest = (rest + chunk).split(b"\n")
            for line in whole:
                m = SPEECH.search(line.decode("utf-8", "replace"))
                if m:
                    self.lines.append((now, m.group(1)))
            self.stopping.wait(0.01)

    def stop(self):
        self.stopping.set()
        self.join()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def wait_idle(pid, limit):
    """Seconds until the process's CPU time stops growing (quiet for QUIET_SECONDS), or None past limit."""
    start = time.monotonic()
    last_cpu, last_change = cpu_seconds(pid), start
    while time.monotonic() - start < limit + QUIET_SECONDS:
        time.sleep(0.05)
        now, cpu = time.monotonic(), cpu_seconds(pid)
        if cpu != last_cpu:
            last_cpu, last_change = cpu, now
        elif now - last_change >= QUIET_SECONDS:
            return last_change - start if last_change - start <= limit else None
    return None


def start_orca(session, folder, log_path):
    prefs = os.path.join(folder, "orca-prefs")
    os.makedirs(prefs)
    env = dict(session.env, HOME=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder, XDG_RUNTIME_DIR=folder,
               GTK_A11Y="none", NO_AT_BRIDGE="1")
    with open(log_path + ".out", "w") as out:
        orca = subprocess.Popen(["/usr/bin/python3", "-c", ORCA, "-u", prefs, "--debug-file", log_path], env=env,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    wait_for(lambda: any("ORCA:" in line or "SPEECH OUTPUT" in line for line in whole_lines(log_path)),
             timeout=60, what="Orca to start logging")
    return orca


# ---- The accessibility bus ----

def a11y_address(session):
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                          "org.a11y.Bus.GetAddress"], env=session.env, capture_output=True, text=True,
                         timeout=10, check=True).stdout
    return re.search(r'string "([^"]+)"', out).group(1)


def bus_names_of(session, address, pid):
    """The unique names the process holds on that bus."""
    def call(method, *args):
        return subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", f"org.freedesktop.DBus.{method}", *args],
                              env=session.env, capture_output=True, text=True, timeout=10).stdout
    names = re.findall(r'string "(:[^"]+)"', call("ListNames"))
    return {n for n in names if re.search(rf"uint32 {pid}\b", call("GetConnectionUnixProcessID", f"string:{n}"))}


def read_monitor(path, names):
    """(messages the process sent or received, its accessibility events), each as a list of wall times."""
    messages, events = [], []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5 or line.startswith("#"):
                continue
            kind, stamp, sender, destination = fields[0], float(fields[1]), fields[3], fields[4]
            if sender in names or destination in names:
                messages.append(stamp)
            if kind == "sig" and sender in names and len(fields) > 6 and \
                    fields[6].startswith("org.a11y.atspi.Event."):
                events.append(stamp)
    return messages, events


# ---- One run: one window, one pace, a session of its own ----

def run_once(args, binary, pace_ms, steps, work, out_dir, tag):
    result = {}
    with XSession() as session, tempfile.TemporaryDirectory(prefix="reader_bench.") as folder:
        log_path = os.path.join(out_dir, f"{tag}-orca.log")
        orca = start_orca(session, folder, log_path)
        try:
            time.sleep(3)
            probe_path = os.path.join(out_dir, f"{tag}-probe.txt")
            session.env.update(QT_PLUGIN_PATH=args.plugins, QT_QPA_GENERIC_PLUGINS="readerprobe",
                               READER_PROBE_OUT=probe_path, QT_QPA_UPDATE_IDLE_TIME="0")
            program = session.launch([binary], work, os.path.join(out_dir, tag))
            program.wait_window(TITLE)
            time.sleep(2)
            wait_idle(orca.pid, 30)  # Orca has read the new window
            address = a11y_address(session)
            names = bus_names_of(session, address, program.proc.pid)
            monitor_path = os.path.join(out_dir, f"{tag}-dbus.txt")
            with open(monitor_path, "w") as monitor_out:
                monitor = subprocess.Popen(["dbus-monitor", "--address", address, "--profile"],
                                           env=session.env, stdout=monitor_out, stderr=subprocess.DEVNULL)
            time.sleep(1)
            speech = SpeechTail(log_path)
            speech.start()
            keyboard = Keyboard(session.env["DISPLAY"])
            pace = pace_ms / 1000
            sends = []
            orca_cpu, window_cpu = cpu_seconds(orca.pid), cpu_seconds(program.proc.pid)
            begin = time.monotonic()
            for i, (kind, name) in enumerate(steps):
                # On a fixed schedule, so that a late send does not slow the rest of the script.
                delay = begin + i * pace - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                sends.append(time.time())
                keyboard.send(name, True)
                time.sleep(max(0.0, begin + (i + 0.5) * pace - time.monotonic()))
                keyboard.send(name, False)
            last_key = time.time()
            idle = wait_idle(orca.pid, args.idle_limit)
            orca_cpu, window_cpu = cpu_seconds(orca.pid) - orca_cpu, cpu_seconds(program.proc.pid) - window_cpu
            keyboard.close()
            time.sleep(0.5)
            stop_process(monitor)
            speech.stop()
            messages, events = read_monitor(monitor_path, names)
            result = tally(steps, sends, pace, messages, events, [t for t, _ in speech.lines])
            result["latency"] = return_latencies(probe_path, keyboard.codes["Return"])
            result["idle"] = idle
            result["orca_cpu"], result["window_cpu"] = orca_cpu, window_cpu
            result["names"] = len(names)
            result["keys_time"] = last_key - sends[0]
        finally:
            stop_process(orca)
    return result


def tally(steps, sends, pace, messages, events, spoken):
    """In all from the first press on, Orca's catching up included; per kind of press, what came in its
    slot: from its send to the next one, or for the last press one pace long."""
    slots = sends[1:] + [sends[-1] + pace]
    out = {"presses": len(steps), "events": len([t for t in events if t >= sends[0]]),
           "messages": len([t for t in messages if t >= sends[0]]),
           "spoken": len([t for t in spoken if t >= sends[0]]), "kinds": {}}
    with_speech = 0
    for (kind, _), start, stop_at in zip(steps, sends, slots):
        k = out["kinds"].setdefault(kind, {"n": 0, "events": 0, "messages": 0})
        k["n"] += 1
        k["events"] += sum(start <= t < stop_at for t in events)
        k["messages"] += sum(start <= t < stop_at for t in messages)
        with_speech += any(start <= t < stop_at for t in spoken)
    out["with_speech"] = with_speech
    return out


def return_latencies(probe_path, return_code):
    """Milliseconds from each Return press's X event (the server's time stamp) to the loop's sleep after the
    editor's next repaint."""
    presses, painted = [], []
    for line in whole_lines(probe_path):
        f = line.split()
        if f[:2] == ["key", "press"] and int(f[2]) == return_code:
            presses.append((int(f[3]), int(f[4])))
        elif f[:1] == ["painted"]:
            painted.append(int(f[1]))
    out = []
    for server_ms, arrival_ns in presses:
        arrival_ms = arrival_ns // 1_000_000
        sent_ms = arrival_ms - ((arrival_ms - server_ms) % (1 << 32))  # the server's clock wraps at 32 bits
        after = [p for p in painted if p > arrival_ns]
        if after:
            out.append(after[0] / 1e6 - sent_ms)
    return out


# ---- The report ----

def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    return values[min(len(values) - 1, max(0, int(-(-p * len(values) // 1)) - 1))]


def per(r, kind, what):
    k = r["kinds"].get(kind)
    return k[what] / k["n"] if k and k["n"] else float("nan")


TRAFFIC = [
    ("events / letter", lambda r: per(r, "letter", "events")),
    ("events / arrow", lambda r: per(r, "arrow", "events")),
    ("events / press", lambda r: r["events"] / r["presses"]),
    ("messages / letter", lambda r: per(r, "letter", "messages")),
    ("messages / arrow", lambda r: per(r, "arrow", "messages")),
    ("messages / press", lambda r: r["messages"] / r["presses"]),
]
READER = [
    ("Return median ms", lambda r: percentile(r["latency"], 0.5)),
    ("p90", lambda r: percentile(r["latency"], 0.9)),
    ("p99", lambda r: percentile(r["latency"], 0.99)),
    ("spoken lines / press", lambda r: r["spoken"] / r["presses"]),
    ("presses with speech %", lambda r: 100 * r["with_speech"] / r["presses"]),
    ("Orca idle after last key s", lambda r: r["idle"]),
    ("Orca CPU s", lambda r: r["orca_cpu"]),
    ("window CPU s", lambda r: r["window_cpu"]),
]


def fmt(v):
    if v is None:
        return f"> {ARGS.idle_limit:.0f}"
    if isinstance(v, float):
        return "nan" if v != v else f"{v:.2f}"
    return str(v)


def table(columns, rows):
    print("| window | " + " | ".join(name for name, _ in columns) + " |")
    print("|---|" + "---|" * len(columns))
    for label, r in rows.items():
        print(f"| {label} | " + " | ".join(fmt(get(r)) for _, get in columns) + " |")
    bare = rows.get("bare")
    for label, r in rows.items():
        if label == "bare" or not bare:
            continue
        cells = []
        for _, get in columns:
            p, b = get(r), get(bare)
            cells.append(fmt(p / b) if p is not None and b and b == b else "")
        print(f"| {label} / bare | " + " | ".join(cells) + " |")


def report(pace, rows):
    if not rows:
        return
    first = next(iter(rows.values()))
    timed = ", ".join(f"{label} {len(r['latency'])}" for label, r in rows.items())
    print(f"\n### {pace} ms per press: {first['presses']} presses; Returns timed: {timed}\n")
    table(TRAFFIC, rows)
    print()
    table(READER, rows)
    sys.stdout.flush()


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--plugins", required=True, help="the folder holding generic/libreaderprobe.so")
    parser.add_argument("--bare", required=True, help="the bare window's binary")
    parser.add_argument("--data", required=True, help="the folder with set.inf, text.txt and dictionary.txt")
    parser.add_argument("--default-program", help="the program measured when no --program is given")
    parser.add_argument("--program", action="append", default=[], help="LABEL=BINARY, once per build")
    parser.add_argument("--paces", default="150,50", help="milliseconds per press, comma-separated")
    parser.add_argument("--words", type=int, default=20, help="words typed per run (ten, repeated)")
    parser.add_argument("--idle-limit", type=float, default=90, help="seconds to wait for Orca to go idle")
    parser.add_argument("--out", default=None, help="where the logs go (a temporary folder otherwise)")
    ARGS = args = parser.parse_args()
    if not shutil.which("orca"):
        sys.exit("reader_bench: orca is not installed")
    programs = [p.split("=", 1) if "=" in p else ["fivekeys", p] for p in args.program]
    if not programs:
        programs = [["fivekeys", args.default_program]]
    subjects = [(label, os.path.abspath(path)) for label, path in programs] + [("bare", os.path.abspath(args.bare))]
    out_dir = args.out or tempfile.mkdtemp(prefix="reader_bench-logs.")
    os.makedirs(out_dir, exist_ok=True)
    args.plugins = os.path.abspath(args.plugins)
    with tempfile.TemporaryDirectory(prefix="reader_bench-work.") as work:
        for name in ("set.inf", "text.txt"):
            shutil.copy(os.path.join(args.data, name), work)
        os.symlink(os.path.abspath(os.path.join(args.data, "dictionary.txt")), os.path.join(work, "dictionary.txt"))
        steps = script(os.path.abspath(args.bare), os.path.join(work, "set.inf"), args.words)
        print(f"script: {len(steps)} presses, {sum(k == 'letter' for k, _ in steps)} letters, "
              f"{sum(k == 'arrow' for k, _ in steps)} arrows; logs in {out_dir}", flush=True)
        for turn, pace in enumerate(int(p) for p in args.paces.split(",")):
            rows = {}
            # Alternate the order from pace to pace, so that neither side always runs first.
            order = subjects if turn % 2 == 0 else list(reversed(subjects))
            for label, binary in order:
                tag = f"{label}-{pace}ms"
                print(f"run {tag} ...", flush=True)
                try:
                    rows[label] = run_once(args, binary, pace, steps, work, out_dir, tag)
                except Exception as e:  # noqa: BLE001 - the other runs still tell something
                    print(f"run {tag} failed: {type(e).__name__}: {e}", flush=True)
            report(pace, {label: rows[label] for label, _ in subjects if label in rows})


if __name__ == "__main__":
    main()
