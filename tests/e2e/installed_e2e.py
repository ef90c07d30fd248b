#!/usr/bin/python3
"""The installed program started from a terminal in any folder.

Usage: installed_e2e.py PROGRAM BUILD_FOLDER PREFIX OUTPUT_FOLDER   (CMAKE in the environment: the cmake to use)

Installs the build tree into PREFIX with `cmake --install`, puts PROGRAM (the program built for PREFIX) in as
its bin/fivekeys, and starts it in a private X session: from an empty folder it must read the installed data
files and show the whole keyboard; from a folder holding a set.inf alone it must read that folder only.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "package"))
from package_test import dictionary_counts  # noqa: E402
from program_e2e import TITLE, read_layouts, spoken  # noqa: E402
from checks import E2EError, check, check_equal, wait_equal  # noqa: E402
from runner import Runner  # noqa: E402
from xsession import XSession  # noqa: E402

OWN_LAYOUT = "1\nСвои\n4\nабвг\n"  # one layout of four letters; with the four command keys, eight keys


def install(build, prefix, program):
    """A fresh installed tree in prefix, holding the program built for it."""
    shutil.rmtree(prefix, ignore_errors=True)
    cmake = os.environ.get("CMAKE", "cmake")
    result = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True, text=True,
                            timeout=300)
    if result.returncode != 0:
        raise E2EError(f"cmake --install failed:\n{result.stdout}{result.stderr}")
    installed = os.path.join(prefix, "bin", "fivekeys")
    check(os.path.isfile(installed), f"cmake --install put no program in {installed}")
    shutil.copy2(program, installed)
    return installed


def statistics(program):
    """The first two lines of the statistics label, once it is filled."""
    for label in program.labels():
        if label.startswith("Вершин"):
            return "\n".join(label.split("\n")[:2])
    return None


def check_window(program, layout_name, keys, first_key, counts, text):
    """The window as started: the named layout with all its keys, the focus on its first key, the counts of
    the dictionary read, the text read, and no error box."""
    wait_equal(lambda: statistics(program), f"Вершин в дереве: {counts[0]};\nСлов в словаре: {counts[1]};",
               "the statistics label")
    wait_equal(program.focused_button, first_key, "the focused key")
    check(program.nodes("panel", "Клавиатура: " + layout_name), f"no keyboard captioned with {layout_name!r}")
    check_equal(len(program.nodes("push button")), keys, "the keys showing")
    wait_equal(lambda: program.editor()["text"].rstrip("\n"), text, "the editor's text")
    check(not program.nodes("alert"), f"an error box shows: {program.labels()}")


def started(session, installed, folder, name):
    work = os.path.join(folder, name)
    os.makedirs(work)
    return work, session.launch([installed], work, os.path.join(folder, name))


def test_from_an_empty_folder_it_reads_the_installed_data(session, installed, prefix, folder, out_dir):
    data = os.path.join(prefix, "share", "fivekeys")
    layouts = read_layouts(os.path.join(data, "set.inf"))
    with open(os.path.join(data, "text.txt"), encoding="cp1251", newline="") as f:
        text = f.read().replace("\r", "").rstrip("\n")
    work, program = started(session, installed, folder, "empty")
    try:
        window = program.wait_window(TITLE)
        names = [layout.name for layout in layouts]
        check_window(program, layouts[0].name, len(layouts[0].cells), spoken(layouts[0].cells[(0, 0)], names),
                     dictionary_counts(os.path.join(data, "dictionary.txt")), text)
        session.screenshot(window, os.path.join(out_dir, "installed-from-an-empty-folder.png"))
        check_equal(os.listdir(work), [], "the folder it was started in (the program writes no file)")
        program.check_no_sanitizer_report()
    finally:
        program.stop()


def test_a_folder_with_a_set_inf_alone_is_read_as_it_is(session, installed, prefix, folder, out_dir):
    work = os.path.join(folder, "own")
    os.makedirs(work)
    with open(os.path.join(work, "set.inf"), "w", encoding="cp1251", newline="\n") as f:
        f.write(OWN_LAYOUT)
    program = session.launch([installed], work, os.path.join(folder, "own"))
    try:
        program.wait_window(TITLE)
        # The layout of the folder, no word from the installed dictionary, no installed text.
        check_window(program, "Свои", 8, "а", (1, 0), "")
        program.check_no_sanitizer_report()
    finally:
        program.stop()


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: installed_e2e.py PROGRAM BUILD_FOLDER PREFIX OUTPUT_FOLDER")
    program, build, prefix, out_dir = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(out_dir, exist_ok=True)
    runner = Runner("e2e_installed")
    try:
        installed = install(build, prefix, program)
        with XSession() as session, tempfile.TemporaryDirectory(prefix="e2e_installed.") as folder:
            for test in (test_from_an_empty_folder_it_reads_the_installed_data,
                         test_a_folder_with_a_set_inf_alone_is_read_as_it_is):
                runner.run(test.__name__, test, session, installed, prefix, folder, out_dir)
    except E2EError as e:
        runner.abort(e)
    runner.finish()


if __name__ == "__main__":
    main()
