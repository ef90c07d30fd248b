"""A private speech service for the end-to-end tests: Debian's speech-dispatcher on a socket of its own,
with an output module that writes each text it is asked to say to a file instead of speaking it, one line
"seconds.nanoseconds|voice|text". No sound card is needed. A service with a voice that lasts (voice_seconds)
also writes each text's start time to a second file once the voice has ended, so a text that was cut off
shows as one that never ended.
"""

import os
import shutil
import signal
import subprocess
import time

from checks import wait_for

SERVER_CONF = """CommunicationMethod "unix_socket"
SocketPath "{folder}/speechd.sock"
Timeout 0
LogDir "{folder}/log"
DefaultLanguage "ru"
AddModule "record" "sd_generic" "record.conf"
DefaultModule record
AudioOutputMethod "alsa"
AudioALSADevice "null"
"""
# The configuration reader eats one level of backslashes; only the first $DATA is replaced.
MODULE_CONF = """GenericExecuteSynth \
"printf '%s|%s|%s\\\\n' \\"$(date +%s.%N)\\" '$VOICE' '$DATA' >> {folder}/spoken.txt"
GenericLanguage "ru" "ru" "utf-8"
AddVoice "ru" "MALE1" "ru"
DefaultVoice "ru"
"""
LASTING_MODULE_CONF = """GenericExecuteSynth \
"T=$(date +%s.%N); printf '%s|%s|%s\\\\n' \\"$T\\" '$VOICE' '$DATA' >> {folder}/spoken.txt; sleep {seconds}; \
echo \\"$T\\" >> {folder}/ended.txt"
GenericLanguage "ru" "ru" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "ru" "MALE1" "ru"
DefaultVoice "ru"
"""


class SpeechService:
    """The service in `folder`; `address` is what a client's SPEECHD_ADDRESS names."""

    def __init__(self, folder, voice_seconds=0):
        if not shutil.which("speech-dispatcher"):
            raise FileNotFoundError("speech-dispatcher is not installed")
        self.folder = folder
        os.makedirs(os.path.join(folder, "conf", "modules"), exist_ok=True)
        os.makedirs(os.path.join(folder, "log"), exist_ok=True)
        with open(os.path.join(folder, "conf", "speechd.conf"), "w") as f:
            f.write(SERVER_CONF.format(folder=folder))
        with open(os.path.join(folder, "conf", "modules", "record.conf"), "w") as f:
            f.write(LASTING_MODULE_CONF.format(folder=folder, seconds=voice_seconds) if voice_seconds
                    else MODULE_CONF.format(folder=folder))
        self.address = f"unix_socket:{folder}/speechd.sock"
        self.record = os.path.join(folder, "spoken.txt")
        self.ended_record = os.path.join(folder, "ended.txt")
        self.pid_file = os.path.join(folder, "sd.pid")

    def start(self):
        subprocess.run(["speech-dispatcher", "-C", os.path.join(self.folder, "conf"), "-t", "0",
                        "-P", self.pid_file, "-d"], check=True, capture_output=True, timeout=30)
        socket = os.path.join(self.folder, "speechd.sock")
        wait_for(lambda: os.path.exists(socket), what="the speech service's socket")
        return self

    def stop(self):
        try:
            with open(self.pid_file) as f:
                pid = int(f.read().strip())
        except (OSError, ValueError):
            return
        try:
            os.kill(pid, signal.SIGTERM)
            for _ in range(100):
                os.kill(pid, 0)
                time.sleep(0.05)
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def spoken(self):
        """What the service was asked to say: (the time it started the module, the text), in order."""
        try:
            with open(self.record, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        said = []
        for line in lines:
            when, _voice, text = line.split("|", 2)
            said.append((float(when), text))
        return said

    def texts(self):
        return [text for _, text in self.spoken()]

    def cut_off(self, first=None):
        """Of the first `first` texts (all: None), those whose voice started and never ended (a lasting voice
        only), in order."""
        try:
            with open(self.ended_record) as f:
                ended = {float(line) for line in f.read().split()}
        except FileNotFoundError:
            ended = set()
        return [text for when, text in self.spoken()[:first] if when not in ended]

    def ended(self, index):
        """Whether the voice of the text at `index` of the record has ended (a lasting voice only)."""
        spoken = self.spoken()
        try:
            with open(self.ended_record) as f:
                return index < len(spoken) and spoken[index][0] in {float(line) for line in f.read().split()}
        except FileNotFoundError:
            return False

    def describe(self):
        """The record as lines for a failure's message: seconds from the first text, whether it ended, the text."""
        spoken = self.spoken()
        try:
            with open(self.ended_record) as f:
                ended = {float(line) for line in f.read().split()}
        except FileNotFoundError:
            ended = set()
        start = spoken[0][0] if spoken else 0
        return "\n".join(f"  {when - start:7.2f} {'ended' if when in ended else 'CUT  '} {text}"
                         for when, text in spoken)
