#!/usr/bin/python3
"""What a blind one-switch user hears while the program scans, from the speech service's own record.

A private speech-dispatcher whose one voice is eSpeak NG's Russian one timed as if it played: each text is
synthesised to a file and the voice then lasts as long as that sound (no sound card). The record keeps, for
every text, when the module started, when its sound was ready and how long it lasts, and whether the voice
ended or was cut off. Runs, each in its own X session and service:

  orca     Orca speaking through the service, --scan=one at the default step, no cues of the program's own
  cues     --scan=one with [speech] scan = on, no screen reader
  both     Orca and scan = on together
  echo     Orca and echo = word: a word typed with the five keys, then an arrow at once (Orca's key echo)
  priority two plain clients on one service: a screen reader's reading (at `message`, as Orca sets it, or
           `text`), the user's text at an SSIP priority, then the reader's key echo
  latency  echo = word, no screen reader: the space that ends "да" to the module's start and to the first
           sound (the sound ready plus the silence eSpeak NG puts before it)

Each scan run enters the top row once (one switch, after the first cue), then leaves the clock alone.
Usage: speech_heard.py FIVEKEYS_BINARY [RUN...]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from checks import wait_for  # noqa: E402
from orca_e2e import ORCA, TITLE  # noqa: E402
from program_e2e import make_work_folder  # noqa: E402
from xsession import XSession, stop_process  # noqa: E402

# The voice: the text as its first argument. A cut-off voice is killed with its shell, so it never
# writes its end.
VOICE = r"""#!/bin/sh
T0=$(date +%s.%N)
printf '%s|%s\n' "$T0" "$1" >> "$D/spoken.txt"
espeak-ng -v ru --stdout "$1" > "$D/voice.$$.wav"
T1=$(date +%s.%N)
LAST=$(stat -c %s "$D/voice.$$.wav" | awk '{print ($1 - 44) / 44100}')
rm -f "$D/voice.$$.wav"
echo "$T0|$T1|$LAST" >> "$D/synth.txt"
sleep "$LAST"
echo "$T0" >> "$D/ended.txt"
"""
SERVER = """CommunicationMethod "unix_socket"
SocketPath "{d}/speechd.sock"
Timeout 0
LogDir "{d}/log"
LogLevel 5
DefaultLanguage "ru"
AddModule "timed" "sd_generic" "timed.conf"
DefaultModule timed
AudioOutputMethod "alsa"
AudioALSADevice "null"
"""
MODULE = """GenericExecuteSynth "D={d} sh {d}/voice.sh '$DATA'"
GenericLanguage "ru" "ru" "utf-8"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "en-US" "en" "utf-8"
AddVoice "ru" "MALE1" "ru"
AddVoice "en" "MALE1" "ru"
AddVoice "en-US" "MALE1" "ru"
DefaultVoice "ru"
"""


class Service:
    def __init__(self, folder):
        self.d = folder
        os.makedirs(os.path.join(folder, "conf", "modules"))
        os.makedirs(os.path.join(folder, "log"))
        with open(os.path.join(folder, "voice.sh"), "w") as f:
            f.write(VOICE)
        with open(os.path.join(folder, "conf", "speechd.conf"), "w") as f:
            f.write(SERVER.format(d=folder))
        with open(os.path.join(folder, "conf", "modules", "timed.conf"), "w") as f:
            f.write(MODULE.format(d=folder))
        self.address = f"unix_socket:{folder}/speechd.sock"

    def start(self):
        subprocess.run(["speech-dispatcher", "-C", os.path.join(self.d, "conf"), "-t", "0", "-P",
                        os.path.join(self.d, "sd.pid"), "-d"], check=True, capture_output=True, timeout=30)
        wait_for(lambda: os.path.exists(os.path.join(self.d, "speechd.sock")), what="the service")

    def stop(self):
        try:
            with open(os.path.join(self.d, "sd.pid")) as f:
                os.kill(int(f.read()), 15)
        except (OSError, ValueError):
            pass

    def lines(self, name):
        try:
            with open(os.path.join(self.d, name), encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def record(self):
        """(start, sound ready, seconds long, text, ended) for every text, in order."""
        synth = {}
        for line in self.lines("synth.txt"):
            t0, t1, last = line.split("|")
            synth[t0] = (float(t1), float(last))
        ended = set(self.lines("ended.txt"))
        out = []
        for line in self.lines("spoken.txt"):
            t0, text = line.split("|", 1)
            t1, last = synth.get(t0, (None, None))
            out.append((float(t0), t1, last, text, t0 in ended))
        return out


def report(name, record, since=0.0):
    record = [r for r in record if r[0] >= since]
    print(f"== {name}: {len(record)} texts")
    whole = heard_s = total_s = 0.0
    for i, (t0, t1, last, text, ended) in enumerate(record):
        nxt = record[i + 1][0] if i + 1 < len(record) else None
        if last is None:
            heard = 0.0  # cut before its sound was ready
        elif ended:
            heard = last
        else:
            heard = max(0.0, min(last, (nxt or t1) - t1))
        whole += ended
        heard_s += heard
        total_s += last or 0.0
        state = "whole" if ended else f"CUT after {heard:.2f} of {last or 0:.2f} s"
        print(f"  {t0 - record[0][0]:6.2f} s  {state:28} {text}")
    if record:
        print(f"  whole: {int(whole)} of {len(record)}; heard {heard_s:.1f} of {total_s:.1f} s of sound")


def start_orca(session, folder, service):
    prefs = os.path.join(folder, "orca-prefs")
    os.makedirs(prefs)
    env = dict(session.env, HOME=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder, XDG_RUNTIME_DIR=folder,
               GTK_A11Y="none", NO_AT_BRIDGE="1", SPEECHD_ADDRESS=service.address)
    script = ORCA.replace('sys.modules["speechd"] = None\n', "")  # this time Orca speaks
    orca = subprocess.Popen(["/usr/bin/python3", "-c", script, "-u", prefs, "--debug-file",
                             os.path.join(folder, "orca.log")], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: service.record(), timeout=60, what="Orca to speak")  # "Screen reader on."
    time.sleep(3)
    return orca


def run_scan(binary, name, orca_on, cues, seconds=24):
    with XSession() as session, tempfile.TemporaryDirectory(prefix="heard.") as folder:
        service = Service(os.path.join(folder, "speech"))
        orca = None
        try:
            service.start()
            orca = start_orca(session, folder, service) if orca_on else None
            work = make_work_folder(folder, "work", dictionary=["да", "дом"])
            args = [binary, "--scan=one"] + (["--scan-cues=on"] if cues else [])
            since = time.time()
            program = session.launch(args, work, os.path.join(folder, "fivekeys"),
                                     {"SPEECHD_ADDRESS": service.address})
            program.wait_window(TITLE)
            time.sleep(1.0)  # the top row's first mark and cue
            session.keys("Return", delay=0)  # into the top row: its keys are scanned next
            time.sleep(seconds)
            program.stop()
            report(name, service.record(), since)
            # The priority each client set, from the service's own log.
            subprocess.run(f"grep -hoi 'SET SELF PRIORITY [a-z]*' {service.d}/log/*.log | sort | uniq -c", shell=True)
        finally:
            if orca:
                stop_process(orca)
            service.stop()


def run_echo(binary):
    with XSession() as session, tempfile.TemporaryDirectory(prefix="heard.") as folder:
        service = Service(os.path.join(folder, "speech"))
        orca = None
        try:
            service.start()
            orca = start_orca(session, folder, service)
            work = make_work_folder(folder, "work", dictionary=["да"])
            since = time.time()
            program = session.launch([binary, "--echo=word"], work, os.path.join(folder, "fivekeys"),
                                     {"SPEECHD_ADDRESS": service.address})
            program.wait_window(TITLE)
            time.sleep(3)
            # д (row 1, column 5), а, then Пробел (row 4, column 2), and at once an arrow: Orca's key echo.
            for keys in (["Right"] * 4 + ["Return"], ["Left"] * 4 + ["Return"],
                         ["Up", "Right", "Return"], ["Right"]):
                session.keys(*keys, delay=150)
                time.sleep(0.1)
            time.sleep(6)
            program.stop()
            report("echo", service.record(), since)
        finally:
            if orca:
                stop_process(orca)
            service.stop()


def lead_silence(text):
    """Seconds of silence eSpeak NG's Russian voice puts before the first sound of `text`."""
    wav = subprocess.run(["espeak-ng", "-v", "ru", "--stdout", text], capture_output=True, check=True).stdout
    samples = memoryview(wav[44:]).cast("h")
    first = next((i for i, v in enumerate(samples) if abs(v) > 300), len(samples))
    return first / 22050


def run_latency(binary, words=20):
    """The space that ends a word with echo = word, to the first sound: the key sent by xdotool (wall clock)
    to the voice's sound being ready, plus the silence that leads it."""
    with XSession() as session, tempfile.TemporaryDirectory(prefix="heard.") as folder:
        service = Service(os.path.join(folder, "speech"))
        try:
            service.start()
            work = make_work_folder(folder, "work", dictionary=["да"])
            program = session.launch([binary, "--echo=word"], work, os.path.join(folder, "fivekeys"),
                                     {"SPEECHD_ADDRESS": service.address})
            program.wait_window(TITLE)
            time.sleep(2)
            pressed = []
            for _ in range(words):
                session.keys(*(["Right"] * 4 + ["Return"] + ["Left"] * 4 + ["Return"] + ["Down"] * 3 + ["Right"]),
                             delay=30)
                time.sleep(0.2)
                pressed.append(time.time())
                session.keys("Return", delay=0)
                time.sleep(1.0)  # the word said whole before the next
                session.keys("Up", "Up", "Up", "Left", delay=30)
            program.stop()
            record = [r for r in service.record() if r[3] == "да"]
            lead = lead_silence("да")
            to_service = sorted((r[0] - p) * 1000 for p, r in zip(pressed, record))
            to_sound = sorted((r[1] - p + lead) * 1000 for p, r in zip(pressed, record))
            n = len(to_sound)
            print(f"== latency: {n} of {words} words said; eSpeak NG's lead silence {lead * 1000:.0f} ms")
            for name, v in (("space -> module started", to_service), ("space -> first sound", to_sound)):
                print(f"  {name}: median {v[n // 2]:.0f} ms, max {v[-1]:.0f} ms, min {v[0]:.0f} ms")
        finally:
            service.stop()


def run_priority():
    import speechd  # Debian's python3-speechd
    for reading, priority in (("MESSAGE", "MESSAGE"), ("MESSAGE", "IMPORTANT"), ("MESSAGE", "TEXT"),
                              ("TEXT", "MESSAGE")):
        with tempfile.TemporaryDirectory(prefix="heard.") as folder:
            service = Service(os.path.join(folder, "speech"))
            try:
                service.start()
                os.environ["SPEECHD_ADDRESS"] = service.address
                reader, user = speechd.SSIPClient("reader"), speechd.SSIPClient("user")
                reader.set_priority(getattr(speechd.Priority, reading))
                user.set_priority(getattr(speechd.Priority, priority))
                since = time.time()
                reader.speak("Ряд 1: а, б, в, г, д, е, ё, ж, з, и, й нажимаемая кнопка")
                time.sleep(1.0)
                user.speak("мама мыла раму")
                time.sleep(0.3)
                reader.speak("Пробел нажимаемая кнопка")
                time.sleep(8)
                report(f"priority: the reader at {reading.lower()}, the user at {priority.lower()}", service.record(),
                       since)
                reader.close()
                user.close()
            finally:
                service.stop()


def main():
    if len(sys.argv) < 2 or not shutil.which("speech-dispatcher") or not shutil.which("espeak-ng"):
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    runs = sys.argv[2:] or ["orca", "cues", "both", "echo", "priority", "latency"]
    for run in runs:
        if run == "orca":
            run_scan(binary, "Orca alone", True, False)
        elif run == "cues":
            run_scan(binary, "scan = on", False, True)
        elif run == "both":
            run_scan(binary, "Orca and scan = on", True, True)
        elif run == "echo":
            run_echo(binary)
        elif run == "priority":
            run_priority()
        elif run == "latency":
            run_latency(binary)


if __name__ == "__main__":
    main()
