#!/usr/bin/python3
"""The screen-reader benchmark's own arithmetic: the key script must type what it means to on the shipped
layouts, a Return must be timed from its own X event across the server clock's wrap, and only the window's
own traffic may be counted."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import reader_bench  # noqa: E402

LAYOUTS = os.path.join(HERE, "..", "data", "set.inf")
BARE = os.environ.get("READER_BARE")  # the bare window's binary, which writes the key script


def first_layout(path):
    """The first layout of a layouts file: (its keys as text, columns, number of layouts)."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp1251").replace("\r", "").split("\n")
    count = int(lines[0])
    return lines[2 + count], int(lines[1 + count]), count


class ScriptTest(unittest.TestCase):
    def test_every_return_lands_on_the_key_it_means(self):
        self.assertTrue(BARE, "READER_BARE must name the bare window's binary")
        keys, cols, layout_count = first_layout(LAYOUTS)
        count = len(keys) + layout_count + 3  # the layout switches and the command keys follow the letters
        erase = len(keys) + layout_count - 1
        words = ["про", "пол", "кот", "мир"]  # the script's first four
        row = col = 0
        typed = []
        for kind, name in reader_bench.script(BARE, LAYOUTS, len(words)):
            if name == "Return":
                typed.append((kind, row * cols + col))
                continue
            row += {"Down": 1, "Up": -1}.get(name, 0)
            col += {"Right": 1, "Left": -1}.get(name, 0)
            # Counted by hand: the script stays clear of the wrap and the cells after the last key.
            self.assertTrue(0 <= row and 0 <= col < cols and row * cols + col < count, (row, col))
        expected = []
        for i, word in enumerate(words):
            expected += [("letter", keys.index(c)) for c in word]
            if i % 2 == 0:
                expected.append(("erase", erase))
            expected.append(("space", keys.index(" ")))
        self.assertEqual(typed, expected)


class LatencyTest(unittest.TestCase):
    def probe(self, lines):
        path = os.path.join(self.folder.name, "probe.txt")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def test_times_each_return_from_its_server_stamp_to_the_next_repaint(self):
        wrap = 1 << 32
        arrival = (3 * wrap + 5) * 1_000_000  # the monotonic clock, 5 ms past a wrap of the server's
        cases = [
            # (server stamp, arrival ns, painted ns after it, expected ms, why)
            (wrap - 3, arrival, arrival + 12_000_000, 20.0, "stamped before the wrap, read after it"),
            (2, arrival, arrival + 4_000_000, 7.0, "stamped and read after the wrap"),
        ]
        for stamp, read_at, painted, expected, why in cases:
            with self.subTest(why):
                path = self.probe([f"painted {read_at - 1_000_000}",  # an earlier key's repaint
                                   f"key press 36 {stamp} {read_at}", f"key press 113 {stamp} {read_at}",
                                   f"painted {painted}", f"painted {painted + 50_000_000}"])
                self.assertEqual(reader_bench.return_latencies(path, 36), [expected])


class MonitorTest(unittest.TestCase):
    def test_counts_only_the_windows_messages_and_its_event_signals(self):
        lines = [
            "#type\ttimestamp\tserial\tsender\tdestination\tpath\tinterface\tmember",
            "sig\t10.0\t1\t:1.5\t<none>\t/a\torg.a11y.atspi.Event.Object\tStateChanged",
            "sig\t10.1\t2\t:1.5\t<none>\t/a\torg.a11y.atspi.Cache\tAddAccessible",
            "mc\t10.2\t3\t:1.7\t:1.5\t/a\torg.a11y.atspi.Accessible\tGetRole",
            "mr\t10.3\t4\t:1.5\t:1.7\t3",
            "sig\t10.4\t5\t:1.6\t<none>\t/b\torg.a11y.atspi.Event.Focus\tFocus",
            "mc\t10.5\t6\t:1.7\t:1.6\t/b\torg.a11y.atspi.Accessible\tGetRole",
        ]
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
            f.write("\n".join(lines) + "\n")
            f.flush()
            messages, events = reader_bench.read_monitor(f.name, {":1.5"})
        self.assertEqual(messages, [10.0, 10.1, 10.2, 10.3])
        self.assertEqual(events, [10.0])


if __name__ == "__main__":
    unittest.main()
