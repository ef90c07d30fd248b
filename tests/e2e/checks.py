"""What every end-to-end script expects and waits with: the failure it raises, the waits that poll until a
condition holds, and the checks that fail with a message saying what was seen. Imports nothing of the
other test modules, so that the session, the AT-SPI queries and the runner can all use it.
"""

import subprocess
import time

DEFAULT_TIMEOUT = 60.0  # generous: the suite also runs in a sanitizer build, many times slower


class E2EError(AssertionError):
    """A failed expectation or a step that did not happen in time."""


class SessionUnavailable(E2EError):
    """The session cannot be had on this machine (say, its display server will not start): a skip, not a fault."""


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


def check_not_blank(path):
    """Fails when the screenshot at path shows fewer than three colours: nothing was painted."""
    colours = subprocess.run(["convert", path, "-format", "%k", "info:"], capture_output=True, text=True,
                             timeout=60).stdout.strip()
    if not colours.isdigit() or int(colours) < 3:
        raise E2EError(f"screenshot {path} looks blank ({colours} colours)")
    return path


def check(condition, message):
    if not condition:
        raise E2EError(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise E2EError(f"{what}: expected {expected!r}, got {actual!r}")
