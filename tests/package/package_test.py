#!/usr/bin/python3
"""The Debian package as a user gets it.

Usage: package_test.py [PACKAGE.deb]

Without an argument the package is built first with scripts/package.sh. The checks read its file list and
control fields, run Debian's own checks on it (lintian, with no error or warning allowed), unpack it into a
scratch root with dpkg -x, validate every menu entry and metainfo file, render the manual pages with warnings
on, check that the programs are built hardened, and start the unpacked program the way the menu entry says
(its Exec, in its Path) in a private X session, reading the default dictionary's counts back from the window
through the accessibility bus.
"""

import configparser
import email.utils
import glob
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from checks import E2EError, check, check_equal, wait_equal  # noqa: E402
from runner import Runner  # noqa: E402
from xsession import XSession  # noqa: E402

TITLE = "Набор текста пятью клавишами"
ALPHABET = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя-"
DATA = os.path.join(ROOT, "data")
ENTRY = "usr/share/applications/fivekeys.desktop"
CHANGELOG = "usr/share/doc/fivekeys/changelog.gz"
# The menu entries keep the user's text in their own data folder and show it again at the next start.
MENU_EXEC = "fivekeys --save=auto --continue=on --extra-keys=new,erase-word"
PROGRAMS = ("fivekeys", "fivekeys-cost")
MANUAL_PAGES = ("usr/share/man/man1/fivekeys.1.gz", "usr/share/man/ru/man1/fivekeys.1.gz",
                "usr/share/man/man1/fivekeys-cost.1.gz")
APPSTREAM_ID = "invalid.fivekeys.fivekeys"
# What software-centre validation may say, and why it is accepted: nothing else is.
APPSTREAM_ACCEPTED = {
    "cid-maybe-not-rdns": "the id is reverse-DNS under the reserved domain 'invalid': the project has no domain yet",
}
# The sets beside the default one, each started by a menu entry of its own in its own folder:
# (Name, Name[ru], Exec, Path) by entry.
SET_ENTRIES = {
    "usr/share/applications/fivekeys-fast.desktop":
        ("Five keys — fast typing", "Пять клавиш — быстрый набор", "fivekeys --save=auto --continue=on --extra-keys=new,erase-word",
         "/usr/share/fivekeys/fast"),
    "usr/share/applications/fivekeys-scan.desktop":
        ("Five keys — one switch", "Пять клавиш — одной кнопкой", "fivekeys --scan=one --save=auto --continue=on --extra-keys=new,erase-word",
         "/usr/share/fivekeys/scan"),
    "usr/share/applications/fivekeys-predict.desktop":
        ("Five keys — predicting", "Пять клавиш — с подсказкой",
         "fivekeys --save=auto --continue=on --extra-keys=new,erase-word --predict-cursor=on", "/usr/share/fivekeys/predict"),
}
DATA_FILES = ("set.inf", "text.txt", "dictionary.txt")  # what the program reads from its working folder

# A dependency on any of these would drag build tools onto a user's machine.
BUILD_TOOLS = {"cmake", "ninja-build", "make", "g++", "gcc", "clang", "pkg-config", "dpkg-dev", "file",
               "desktop-file-utils", "hunspell-ru", "qt6-base-dev-tools", "libgtest-dev", "xvfb"}


def run(*argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kw).stdout


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        found = re.search(r"project\(fivekeys\s+VERSION\s+([0-9.]+)", f.read())
    check(found, "no VERSION in the top-level project() call")
    return found.group(1)


def expected_files():
    """Every regular file the package should hold, with its mode: the programs, their data, the fast and the
    scanning sets, the three menu entries, the icon, the metainfo, the lintian overrides, the manual pages, the changelog, the
    settings example and the licence texts; the layouts files (with their notes among the documentation) only when the source
    tree has them."""
    files = {
        ENTRY: "-rw-r--r--",
        "usr/share/icons/hicolor/scalable/apps/fivekeys.svg": "-rw-r--r--",
        f"usr/share/metainfo/{APPSTREAM_ID}.metainfo.xml": "-rw-r--r--",
        "usr/share/lintian/overrides/fivekeys": "-rw-r--r--",
        "usr/share/doc/fivekeys/copyright": "-rw-r--r--",
        "usr/share/doc/fivekeys/fivekeys.conf.example": "-rw-r--r--",
        CHANGELOG: "-rw-r--r--",
    }
    files.update({entry: "-rw-r--r--" for entry in SET_ENTRIES})
    files.update({"usr/bin/" + name: "-rwxr-xr-x" for name in PROGRAMS})
    files.update({page: "-rw-r--r--" for page in MANUAL_PAGES})
    for po in glob.glob(os.path.join(ROOT, "po", "*.po")):  # the messages' catalogues, one a language
        language = os.path.basename(po)[:-3]
        files[f"usr/share/locale/{language}/LC_MESSAGES/fivekeys.mo"] = "-rw-r--r--"
    for name in DATA_FILES:
        files["usr/share/fivekeys/" + name] = "-rw-r--r--"
        for entry in SET_ENTRIES.values():
            files[entry[3].lstrip("/") + "/" + name] = "-rw-r--r--"
    layouts = os.path.join(DATA, "layouts")
    for folder, _, names in os.walk(layouts):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), layouts)
            place = "usr/share/fivekeys/layouts/" if name.endswith(".inf") else "usr/share/doc/fivekeys/layouts/"
            files[place + rel] = "-rw-r--r--"
    return files


def read_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    check(parser.has_section("Desktop Entry"), f"{path} has no [Desktop Entry] group")
    return parser["Desktop Entry"]


def depends(deb):
    """The package names of the Depends field, alternatives included, without their versions."""
    field = run("dpkg-deb", "-f", deb, "Depends")
    return {alt.split("(")[0].strip() for item in field.split(",") for alt in item.split("|") if alt.strip()}


def owner_of(path):
    """The installed Debian package that holds path. Debian 12 merges /lib into /usr/lib, and dpkg knows a
    file by the one name its package gave it, so every spelling is asked for."""
    names = {path, os.path.realpath(path)}
    names |= {"/usr" + n for n in names if n.startswith("/lib")} | {n[4:] for n in names if n.startswith("/usr/lib")}
    for name in sorted(names):
        found = subprocess.run(["dpkg-query", "-S", name], capture_output=True, text=True)
        if found.returncode == 0:
            return found.stdout.split(":")[0]
    raise E2EError(f"no installed package holds {path}")


def field(deb, name):
    return run("dpkg-deb", "-f", deb, name).strip()


def changelog_entries(path):
    """(version, date as YYYY-MM-DD, signature) of each entry of a Debian changelog, newest first."""
    with gzip.open(path, "rt", encoding="utf-8") as f:
        text = f.read()
    versions = re.findall(r"^fivekeys \(([^)]+)\) \S+; urgency=\S+$", text, re.M)
    trailers = re.findall(r"^ -- (.+ <[^>]+>)  (.+)$", text, re.M)
    check(versions and len(versions) == len(trailers),
          f"{path}: {len(versions)} entry headers but {len(trailers)} signature lines")
    return [(version, email.utils.parsedate_to_datetime(date).date().isoformat(), who)
            for version, (who, date) in zip(versions, trailers)]


def dictionary_counts(path):
    """The statistics the program shows for a dictionary: trie nodes (the distinct prefixes of the
    lower-cased words, the empty one included) and distinct words, case ignored. A line's word ends at a
    space or tab: what follows is its count."""
    with open(path, encoding="cp1251", newline="") as f:
        words = {re.split(r"[ \t]", line.replace("\r", ""), maxsplit=1)[0].lower() for line in f.read().split("\n")}
    words -= {""}
    strange = sorted(w for w in words if any(ch not in ALPHABET for ch in w))
    check(not strange, f"the dictionary holds words with other characters than letters: {strange[:5]}")
    nodes = len({w[:i] for w in words for i in range(len(w) + 1)})
    return nodes, len(words)


class Package:
    """The package file, its unpacked tree and a folder for the test's output."""

    def __init__(self, deb, root, out_dir):
        self.deb, self.root, self.out_dir = deb, root, out_dir

    def path(self, installed):
        return os.path.join(self.root, installed.lstrip("/"))

    def entry(self):
        return read_entry(self.path(ENTRY))


# ---- the tests ----

def test_file_list_and_modes(p):
    listed = {}
    for line in run("dpkg-deb", "-c", p.deb).splitlines():
        mode, owner, _size, _date, _time, name = line.split(None, 5)
        check(owner == "root/root", f"{name} belongs to {owner}, not root/root")
        if not mode.startswith("d"):
            listed[name.removeprefix("./")] = mode
    expected = expected_files()
    missing, extra = sorted(expected.keys() - listed.keys()), sorted(listed.keys() - expected.keys())
    check(not missing and not extra, f"package files: missing {missing}, unexpected {extra}")
    for name, mode in expected.items():
        check_equal(listed[name], mode, f"mode of {name}")
    # The data go in as shipped: a changed byte would change what the program reads.
    for name in [n for n in expected if n.startswith("usr/share/fivekeys/")]:
        with open(p.path(name), "rb") as got, open(os.path.join(DATA, name.removeprefix("usr/share/fivekeys/")),
                                                   "rb") as want:
            check(got.read() == want.read(), f"{name} differs from the source tree's data/")


def test_control_fields(p):
    version, arch = field(p.deb, "Version"), field(p.deb, "Architecture")
    check_equal(version, project_version(), "the package's version")
    check_equal(arch, run("dpkg", "--print-architecture").strip(), "the package's architecture")
    check_equal(os.path.basename(p.deb), f"fivekeys_{version}_{arch}.deb", "the package's file name")
    check_equal(field(p.deb, "Package"), "fivekeys", "the package's name")
    # The latest changelog entry is this version, and its signature is the package's contact.
    latest_version, _, signature = changelog_entries(p.path(CHANGELOG))[0]
    check_equal(latest_version, version, "the latest changelog entry's version")
    maintainer = field(p.deb, "Maintainer")
    check_equal(maintainer, signature, "the Maintainer field against the changelog's signature")
    check(re.fullmatch(r"[^<>@]+ <[^<>@\s]+@[^<>@\s]+\.[a-z]+>", maintainer),
          f"the Maintainer field is not a name with an address: {maintainer!r}")
    check_equal(field(p.deb, "Suggests"), "orca", "Suggests (the screen reader the program speaks through)")
    check_equal(field(p.deb, "Recommends"), "speech-dispatcher, speech-dispatcher-espeak-ng",
                "Recommends (the speech service the echo speaks through, and a voice that reads Russian)")


def test_lintian_finds_no_error_or_warning(p):
    """Debian's own checks, pedantic ones included. Errors and warnings fail; every other remark is shown.
    Each override in the package must still be needed: a stale one would hide a future problem."""
    result = subprocess.run(["lintian", "--pedantic", "--display-info", "--show-overrides", "--tag-display-limit",
                             "0", p.deb], capture_output=True, text=True)
    found = [line for line in result.stdout.splitlines() if re.match(r"[EWIPXCO]: ", line)]
    print("\n".join("  lintian: " + line for line in found), flush=True)
    bad = [line for line in found if line[0] in "EW"]
    check(not bad, "lintian reports errors or warnings:\n" + "\n".join(bad))
    check(not re.search(r"unused-override|mismatched-override", result.stdout),
          f"an override in the package matches nothing:\n{result.stdout}")
    overridden = {m.group(1) for m in re.finditer(r"^O: fivekeys.*: national-encoding \[(.+)\]$", result.stdout, re.M)}
    # The override may hide data files only. Not every data file is among them: lintian takes a layouts file
    # whose "…" (byte 0x85, NEL in Latin-1) ends lines for no text at all, so only the others are named.
    data = {n for n in expected_files() if n.startswith("usr/share/fivekeys/")}
    check(overridden and overridden <= data,
          f"the files lintian finds in code page 1251 (overridden) are not all data files: {sorted(overridden - data)}")
    words = {n for n in data if n.endswith(("dictionary.txt", "text.txt"))}
    check_equal(overridden & words, words, "the dictionaries and texts lintian finds in code page 1251 (overridden)")
    check(result.returncode == 0, f"lintian ended with exit code {result.returncode}:\n{result.stderr}")


def toolchain_marks_control_flow():
    """Whether a program linked here can carry the x86 control-flow protection mark. The linker keeps the mark
    only when every object has it, the C library's start files of a PIE included; Debian 12's are not marked,
    so no program built on it has the mark, whatever its own flags."""
    start_files = [run("g++", "-print-file-name=" + name).strip()
                   for name in ("Scrt1.o", "crti.o", "crtbeginS.o", "crtendS.o", "crtn.o")]
    return all("x86 feature: IBT, SHSTK" in run("readelf", "-n", path) for path in start_files)


def test_programs_are_hardened(p):
    """The build took Debian's hardening flags: fortified calls, stack protector, relro, bind now, PIE; and
    control-flow protection where the toolchain can give it."""
    options = [] if toolchain_marks_control_flow() else ["--nocfprotection"]
    for name in PROGRAMS:
        result = subprocess.run(["hardening-check", *options, p.path("usr/bin/" + name)],
                                capture_output=True, text=True)
        check(result.returncode == 0, f"hardening-check usr/bin/{name}:\n{result.stdout}{result.stderr}")
        for feature in ("Position Independent Executable", "Stack protected", "Fortify Source functions",
                        "Read-only relocations", "Immediate binding"):
            line = next((ln for ln in result.stdout.splitlines() if ln.strip().startswith(feature + ":")), "")
            check(line.split(":", 1)[-1].strip().startswith("yes"),
                  f"usr/bin/{name}: {feature} is not on:\n{result.stdout}")


def test_manual_pages_render_without_warnings(p):
    """Every program has a page; each page (the Russian one included) renders with man's warnings on and says
    nothing on stderr, and no placeholder of the build was left unfilled."""
    for name in PROGRAMS:
        check(f"usr/share/man/man1/{name}.1.gz" in MANUAL_PAGES, f"usr/bin/{name} has no manual page")
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    for page in MANUAL_PAGES:
        with gzip.open(p.path(page), "rt", encoding="utf-8") as f:
            source = f.read()
        check(not re.search(r"@[A-Z_]+@", source), f"{page} has an unfilled placeholder")
        shown = subprocess.run(["man", "--warnings", "-l", p.path(page)], capture_output=True, text=True, env=env)
        check(shown.returncode == 0 and not shown.stderr.strip(), f"man --warnings -l {page}:\n{shown.stderr}")
        check(len(shown.stdout.splitlines()) > 20, f"{page} renders to almost nothing:\n{shown.stdout}")
        # The page names the folder the package reads the data from, not a build's placeholder or prefix.
        if "/fivekeys.1" in page:
            check("/usr/share/fivekeys" in shown.stdout, f"{page} does not name /usr/share/fivekeys")


def test_metainfo_is_valid_and_matches_the_package(p):
    """Each metainfo file validates for software centres, is named after its id, points at a menu entry and a
    program the package holds, and lists the releases the changelog has."""
    files = glob.glob(p.path("usr/share/metainfo/*"))
    check(files, "the package has no metainfo")
    releases = [(version, date) for version, date, _ in changelog_entries(p.path(CHANGELOG))]
    for path in files:
        name = os.path.basename(path)
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", "--no-color", path],
                                capture_output=True, text=True)
        issues = re.findall(r"^([EWIP]): \S+?:(?:\d+:)? (\S+)", result.stdout, re.M)
        unexpected = [f"{level}: {tag}" for level, tag in issues if tag not in APPSTREAM_ACCEPTED]
        check(result.returncode == 0 and not unexpected, f"appstreamcli validate {name}:\n{result.stdout}")
        root = ElementTree.parse(path).getroot()
        component_id = root.findtext("id")
        check_equal(name, f"{component_id}.metainfo.xml", "the metainfo file's name")
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        for tag in ("name", "summary"):
            langs = {e.get(lang) for e in root.findall(tag)}
            check({None, "ru"} <= langs, f"{name}: <{tag}> not in English and Russian: {langs}")
        for launchable in root.findall("launchable"):
            check(os.path.isfile(p.path("usr/share/applications/" + launchable.text)),
                  f"{name}: the launchable {launchable.text} is not in the package")
        for binary in root.findall("provides/binary"):
            check(os.access(p.path("usr/bin/" + binary.text), os.X_OK), f"{name}: provides {binary.text}, not shipped")
        check_equal([(r.get("version"), r.get("date")) for r in root.findall("releases/release")], releases,
                    f"{name}: the releases against the changelog")


def test_dependencies_are_what_runs_it(p):
    deps = depends(p.deb)
    binary = p.path("usr/bin/fivekeys")
    # The libraries the binary names itself, found where the dynamic loader finds them.
    linked = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", run("readelf", "-d", binary))
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", binary), re.M))
    check("libQt6Widgets.so.6" in linked and "libQt6Gui.so.6" in linked, f"Qt is not among the linked: {linked}")
    # Each row: a file the running program needs, and why.
    needed = [(resolved.get(name, name), f"the linked library {name}") for name in linked]
    qt_plugins = os.path.join(os.path.dirname(resolved["libQt6Gui.so.6"]), "qt6", "plugins")
    needed += [
        (os.path.join(qt_plugins, "platforms", "libqxcb.so"), "the X11 platform plugin Qt loads at start-up"),
        ("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "the window's font, asked for by name"),
        ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "the marks of a lone CR or LF in the editor"),
        (os.path.join(os.path.dirname(resolved["libQt6Gui.so.6"]), "libSDL2-2.0.so.0"),
         "the game pads' library, opened when they start"),
    ]
    for path, why in needed:
        package = owner_of(path)
        check(package in deps, f"{why}: {path} comes with {package}, which is not in Depends {sorted(deps)}")
    tools = sorted(d for d in deps if d in BUILD_TOOLS or d.endswith(("-dev", "-dbg", "-dev-tools")))
    check(not tools, f"build tools among the dependencies: {tools}")


def test_binary_is_stripped_and_has_no_build_paths(p):
    binary = p.path("usr/bin/fivekeys")
    check(", stripped" in run("file", "-b", binary), "the installed program is not stripped")
    dynamic = run("readelf", "-d", binary)
    check("RPATH" not in dynamic and "RUNPATH" not in dynamic, "the installed program has a library path:\n"
          + "\n".join(line for line in dynamic.splitlines() if "PATH" in line))


def test_every_menu_entry_is_valid_and_starts_in_data(p):
    """Each menu entry validates, runs a program of the package, in a folder holding the three data files,
    with an icon the package has."""
    entries = sorted(glob.glob(p.path("usr/share/applications/*.desktop")))
    check(p.path(ENTRY) in entries, f"no {ENTRY} among {entries}")
    for path in entries:
        result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        check(result.returncode == 0 and not result.stdout.strip(),
              f"desktop-file-validate {os.path.basename(path)}: {result.stdout}{result.stderr}")
        entry = read_entry(path)
        command = shlex.split(entry["Exec"])[0]
        check(os.access(p.path("usr/bin/" + command), os.X_OK), f"{path}: Exec's {command} is not in the package")
        for name in DATA_FILES:
            check(os.path.isfile(os.path.join(p.path(entry["Path"]), name)), f"{path}: no {name} in its Path")
        check(os.path.isfile(p.path(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")),
              f"{path}: no icon {entry['Icon']}")


def test_menu_entry_starts_the_program_in_its_data(p):
    entry = p.entry()
    check_equal((entry.get("Type"), entry.get("Exec"), entry.get("Path"), entry.get("Icon")),
                ("Application", MENU_EXEC, "/usr/share/fivekeys", "fivekeys"), "(Type, Exec, Path, Icon)")
    command = shlex.split(entry["Exec"])[0]
    check(os.access(p.path("usr/bin/" + command), os.X_OK), f"Exec's {command} is not in the package's bin/")
    for name in DATA_FILES:
        check(os.path.isfile(os.path.join(p.path(entry["Path"]), name)), f"no {name} in the entry's Path")
    icon = p.path(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")
    svg = ElementTree.parse(icon).getroot()
    check_equal(svg.tag, "{http://www.w3.org/2000/svg}svg", "the icon's root element")
    check(svg.get("viewBox") and len(list(svg.iter())) > 3, "the icon has no viewBox or draws nothing")


def test_set_entries_start_the_program_in_their_sets(p):
    # Validity, the program and the data files in its Path are checked with every entry above.
    for path, wanted in SET_ENTRIES.items():
        entry = read_entry(p.path(path))
        check_equal((entry.get("Name"), entry.get("Name[ru]"), entry.get("Exec"), entry.get("Path")), wanted,
                    f"{os.path.basename(path)}: (Name, Name[ru], Exec, Path)")


def test_licence_texts(p):
    doc = p.path("usr/share/doc/fivekeys")
    with open(os.path.join(doc, "copyright")) as f:
        copyright_text = f.read()
    # The word list's licence asks for its notice and for modified versions to be marked as such.
    with open("/usr/share/doc/hunspell-ru/copyright") as f:
        paragraph = re.search(r"Files: dictionaries/ru_RU/\*\n(.*?)(?:\n\n|\Z)", f.read(), re.S)
    check(paragraph, "the ru_RU paragraph is not in hunspell-ru's copyright file")
    for line in paragraph.group(1).splitlines():
        check(line in copyright_text, f"the word list's notice lacks the line {line!r}")
    check("dictionary.txt" in copyright_text and "is a modified version" in copyright_text,
          "the copyright file does not mark the dictionary as a modified version")
    with open(os.path.join(ROOT, "LICENSE")) as f:
        for line in filter(None, (line.strip() for line in f)):
            check(" " + line + "\n" in copyright_text, f"our licence in the copyright file lacks {line!r}")


def test_program_starts_from_the_menu_entry(p):
    entry = p.entry()
    workdir = p.path(entry["Path"])
    nodes, words = dictionary_counts(os.path.join(DATA, "dictionary.txt"))  # the default one, as made at set-up
    data_home = os.path.join(p.out_dir, "data-home")  # the user's own data folder, where the text is kept
    shutil.rmtree(data_home, ignore_errors=True)
    kept = os.path.join(data_home, "fivekeys", "text.txt")
    with XSession() as session:
        # The menu runs Exec through PATH; the unpacked bin/ comes first, so it is the one found.
        session.env["PATH"] = p.path("usr/bin") + os.pathsep + session.env.get("PATH", os.defpath)
        session.env["XDG_DATA_HOME"] = data_home
        program = session.launch(shlex.split(entry["Exec"]), workdir, os.path.join(p.out_dir, "fivekeys"))
        try:
            window = program.wait_window(TITLE)
            check_equal(os.readlink(f"/proc/{program.proc.pid}/exe"), p.path("usr/bin/fivekeys"),
                        "the program started")
            expected = f"Вершин в дереве: {nodes};\nСлов в словаре: {words};"
            wait_equal(lambda: next((label[:len(expected)] for label in program.labels()
                                     if label.startswith("Вершин")), None), expected, "the statistics label")
            # The menu entry's kept text: a first start is an empty page, not the demo text.txt.
            wait_equal(lambda: program.editor()["text"], "", "the editor's initial text")
            check(program.focused_button() is not None, "no key of the keyboard has the focus")
            session.screenshot(window, os.path.join(p.out_dir, "installed.png"))
            check(program.proc.poll() is None, f"the program ended early; stderr:\n{program.errors()}")
            session.keys("Return")  # types "а" on the focused first key
            wait_equal(lambda: program.editor()["text"], "а", "the text after one letter")
        finally:
            program.stop()
        # The next day: the menu entry shows the kept text, not text.txt's; a desktop's editor reads it as UTF-8.
        with open(kept, "rb") as f:
            check_equal(f.read().decode("utf-8"), "а", "the kept file after the window was closed")
        program = session.launch(shlex.split(entry["Exec"]), workdir, os.path.join(p.out_dir, "fivekeys-again"))
        try:
            program.wait_window(TITLE)
            wait_equal(lambda: program.editor()["text"], "а", "the text the next day")
        finally:
            program.stop()


TESTS = (test_file_list_and_modes, test_control_fields, test_lintian_finds_no_error_or_warning,
         test_dependencies_are_what_runs_it, test_binary_is_stripped_and_has_no_build_paths,
         test_programs_are_hardened, test_every_menu_entry_is_valid_and_starts_in_data,
         test_menu_entry_starts_the_program_in_its_data, test_set_entries_start_the_program_in_their_sets,
         test_manual_pages_render_without_warnings, test_metainfo_is_valid_and_matches_the_package,
         test_licence_texts, test_program_starts_from_the_menu_entry)


def main():
    if len(sys.argv) > 2:
        sys.exit("usage: package_test.py [PACKAGE.deb]")
    runner = Runner("package_test")
    if len(sys.argv) == 2:
        deb = os.path.abspath(sys.argv[1])
    else:
        built = subprocess.run([os.path.join(ROOT, "scripts", "package.sh")], stdout=subprocess.PIPE, text=True)
        print(built.stdout, end="", flush=True)
        if built.returncode != 0:
            runner.abort(E2EError(f"scripts/package.sh failed with exit code {built.returncode}"))
        deb = built.stdout.strip().splitlines()[-1]
    out_dir = os.path.join(os.path.dirname(deb), "package-test")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="fivekeys-root.") as root:
        unpacked = subprocess.run(["dpkg", "-x", deb, root], capture_output=True, text=True)
        if unpacked.returncode != 0:
            runner.abort(E2EError(f"dpkg -x {deb}: {unpacked.stderr.strip()}"))
        package = Package(deb, root, out_dir)
        for test in TESTS:
            runner.run(test.__name__, test, package)
    runner.finish()


if __name__ == "__main__":
    main()
