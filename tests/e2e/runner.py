"""The runner of the end-to-end scripts: named test functions run one after another in one session, each
reported, and the script ended with a summary line and an exit code (77, CTest's skip, where this machine
cannot have the session).
"""

import os
import sys
import tempfile
import traceback

from checks import E2EError, SessionUnavailable, check
from xsession import XSession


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
