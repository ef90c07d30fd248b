#!/usr/bin/python3
"""The typed text said aloud, in the real program under Xvfb, through a private speech service that writes
what it is asked to say to a file: "мама мыла раму" typed with the five keys says each word once, in order,
with echo = word, and the sentence at its full stop with echo = sentence; with no service at all the program
starts, says so in one message, and typing goes on; the speak key says the sentence, stops it when pressed
while it speaks, and with Orca speaking through the same service the sentence is said whole; scanning by
ear types "да" with one switch pressed only once the service has been asked for the wanted row's cue and
then the wanted key's, every cue said whole.
Usage: speech_e2e.py FIVEKEYS_BINARY OUTPUT_FOLDER
"""
import contextlib
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_e2e import SHIPPED_LAYOUTS, Fivekeys, make_work_folder, read_layouts  # noqa: E402
from checks import E2EError, check, check_equal, wait_equal, wait_for  # noqa: E402
from runner import run_suite  # noqa: E402
from speechservice import SpeechService  # noqa: E402
from scan_e2e import Scanning  # noqa: E402
from orca_e2e import ORCA  # noqa: E402
from xsession import stop_process  # noqa: E402

PHRASE = "мама мыла раму"


def error_box(program):
    return [label for label in program.labels() if label.startswith("Речь")] if program.nodes("alert") else []


def test_each_word_is_said_once_in_order(s, out_dir):
    s.expect_start_text()
    s.type(PHRASE + " ")
    wait_equal(s.service.texts, PHRASE.split(), "what the service was asked to say")
    check_equal(error_box(s.program), [], "no message: the service answers")
    s.check_clean_stderr()


def test_a_sentence_is_said_at_its_full_stop(s, out_dir):
    s.expect_start_text()
    s.type("мама мыла")
    check_equal(s.service.texts(), [], "nothing said before the sentence ends")
    s.switch_layout(2)
    s.type(".")
    wait_equal(s.service.texts, ["мама мыла."], "what the service was asked to say")


def test_without_a_service_one_message_and_typing_goes_on(s, out_dir):
    # The message was closed as the window started (Unanswered); typing goes on and nothing more is said.
    s.type("мама ")
    check_equal(s.program.nodes("alert"), [], "the message is said once")
    s.check_clean_stderr()


SPEAK_VOICE_SECONDS = 3  # long enough to press the key again while the sentence is said


def test_speak_key_stops_and_orca_cuts_nothing(s, out_dir):
    try:
        speak_key_stops_and_orca_cuts_nothing(s)
    except E2EError as e:
        raise E2EError(f"{e}\nthe service's record:\n{s.service.describe()}") from None


def speak_key_stops_and_orca_cuts_nothing(s):
    s.expect_start_text()
    s.type(PHRASE)
    s.go("СКАЗАТЬ")
    time.sleep(2)  # what Orca says of the key goes first
    said = len(s.service.texts())

    def press_and_hear():
        s.x.keys("Return", delay=0)
        wait_for(lambda: PHRASE in s.service.texts()[said:], timeout=30, what="the sentence said")
        return s.service.texts().index(PHRASE, said)

    first = press_and_hear()
    s.x.keys("Return", delay=0)  # again, while the voice says it: a stop
    time.sleep(SPEAK_VOICE_SECONDS + 1)  # longer than the voice: a sentence not stopped has ended by now
    check(not s.service.ended(first), "the second press did not stop the sentence")
    check(PHRASE not in s.service.texts()[first + 1:], "after the stop the sentence is not said again")
    said = len(s.service.texts())
    again = press_and_hear()
    s.x.keys("Left", delay=0)  # Orca says the key the focus moves to while the sentence is said
    if s.orca:
        wait_for(lambda: any("push button" in text for text in s.service.texts()[again + 1:]), timeout=30,
                 what="Orca to say the key after the sentence")
    wait_for(lambda: s.service.ended(again), timeout=30, what="the sentence to end whole")
    s.check_clean_stderr()


def start_speaking_orca(xsession, folder, service):
    """Orca in the session, speaking through the service (skipped where it is not installed)."""
    if not shutil.which("orca"):
        return None
    home = os.path.join(folder, "orca-home")
    os.makedirs(os.path.join(home, "prefs"))
    env = dict(xsession.env, HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_RUNTIME_DIR=home,
               GTK_A11Y="none", NO_AT_BRIDGE="1", SPEECHD_ADDRESS=service.address)
    with open(os.path.join(folder, "orca.out"), "w") as out:
        orca = subprocess.Popen(["/usr/bin/python3", "-c", ORCA.replace('sys.modules["speechd"] = None\n', ""),
                                 "-u", os.path.join(home, "prefs"), "--debug-file", os.path.join(folder, "orca.log")],
                                env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    wait_for(service.texts, timeout=60, what="Orca to speak")
    return orca


VOICE_SECONDS = 0.4  # how long the service's voice says each text: the clock must wait for it


def test_one_switch_by_ear_types_da(s, out_dir):
    heard = 0  # how much of the service's record the driver has heard

    def press_after(cue):
        nonlocal heard

        def said():
            texts = s.service.texts()
            return next((i + 1 for i in range(heard, len(texts)) if texts[i] == cue), 0)

        wait_for(said, timeout=60, what=f"the cue {cue!r}")
        heard = said()
        s.x.keys("Return", delay=0)

    for letter in "да":
        press_after("а б в")
        press_after(letter)
    wait_for(lambda: s.program.editor()["text"].endswith("да"), what="'да' typed")
    said = ["а б в", "а", "б", "в", "г", "д", "д", "а б в", "а", "а", "а б в"]
    wait_equal(lambda: s.service.texts()[:len(said)], said,
               "what the service was asked to say: the cues, and each typed letter after its press")
    wait_equal(lambda: s.service.cut_off(len(said)), [], "cues cut off, or not yet ended")
    s.program.check_no_sanitizer_report()


class Unanswered(Fivekeys):
    """The program with no speech service: the message after start-up has the keys until it is closed."""

    def expect_focus(self, caption):
        if not getattr(self, "message_closed", False):
            wait_for(lambda: error_box(self.program), what="the one message after start-up")
            message = error_box(self.program)
            check(message[0].startswith("Речь недоступна:"), f"the message: {message}")
            self.close_message()
            self.message_closed = True
        super().expect_focus(caption)

    def program_windows(self):
        return self.x.xdotool("search", "--onlyvisible", "--pid", str(self.program.proc.pid)).split()

    def close_message(self):
        """With no window manager the box may show before the window is given the keys, and not have them:
        each of the program's windows gets Return in turn (the window itself ignores it while the box shows)
        until the box is gone; then the window has the keys again."""
        for _ in range(3):
            for window in self.program_windows():
                if not self.program.nodes("alert"):
                    break
                self.x.xdotool("windowfocus", "--sync", window)
                self.x.keys("Return")
                with contextlib.suppress(E2EError):
                    wait_for(lambda: not self.program.nodes("alert"), timeout=3, what="the message to close")
        check(not self.program.nodes("alert"), "the message does not close")
        self.window = self.program_windows()[0]
        self.x.xdotool("windowfocus", "--sync", self.window)


@contextlib.contextmanager
def start(xsession, binary, folder, name):
    work = make_work_folder(folder, name)
    if "speak_key" in name:
        service = SpeechService(os.path.join(work, "speech"), voice_seconds=SPEAK_VOICE_SECONDS)
        orca = None
        try:
            service.start()
            orca = start_speaking_orca(xsession, work, service)
            s = Fivekeys(xsession, binary, work, read_layouts(SHIPPED_LAYOUTS, ["СКАЗАТЬ"]),
                         args=["--extra-keys=speak"], env={"SPEECHD_ADDRESS": service.address})
            s.service, s.orca = service, orca
            yield s
        finally:
            if "s" in locals():
                s.program.stop()
            if orca:
                stop_process(orca)
            service.stop()
        return
    by_ear = "by_ear" in name
    service = SpeechService(os.path.join(work, "speech"), voice_seconds=VOICE_SECONDS if by_ear else 0)
    if by_ear:
        try:
            service.start()
            s = Scanning(xsession, binary, work, "one", args=("--step=1000", "--scan-cues=on"),
                         env={"SPEECHD_ADDRESS": service.address})
            s.service = service
            yield s
        finally:
            if "s" in locals():
                s.program.stop()
            service.stop()
        return
    program = Unanswered if "without_a_service" in name else Fivekeys
    if program is Fivekeys:
        service.start()
    echo = "sentence" if "sentence" in name else "word"
    s = program(xsession, binary, work, read_layouts(SHIPPED_LAYOUTS), args=[f"--echo={echo}"],
                 env={"SPEECHD_ADDRESS": service.address})
    s.service = service
    try:
        yield s
    finally:
        s.program.stop()
        service.stop()


if __name__ == "__main__":
    if not shutil.which("speech-dispatcher"):
        print("e2e_speech: skipped: speech-dispatcher is not installed", flush=True)
        sys.exit(77)
    run_suite("e2e_speech", (test_each_word_is_said_once_in_order, test_a_sentence_is_said_at_its_full_stop,
                             test_without_a_service_one_message_and_typing_goes_on,
                             test_one_switch_by_ear_types_da,
                             test_speak_key_stops_and_orca_cuts_nothing), start)
