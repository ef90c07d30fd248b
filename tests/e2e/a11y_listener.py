#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does and writes one JSON line per event.

Usage: a11y_listener.py PID OUTPUT_FILE

Only events whose source belongs to the process PID are written. Each line holds the event's type, its
two details and its data (text for text events), and what the source is at that moment: its object path
(unique per object for as long as it lives), role, name, description and whether it is showing. The line
{"ready": true} comes first, once the listener is registered, so a test knows when to start pressing keys.
"""

import json
import signal
import sys

import pyatspi

EVENTS = [
    "focus:",
    "object:state-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:selection-changed",
    "object:children-changed",
    "object:active-descendant-changed",
]


def describe(source):
    try:
        states = source.getState()
        return {
            "path": source.path,
            "role": source.getRoleName(),
            "name": source.name,
            "description": source.description,
            "showing": states.contains(pyatspi.STATE_SHOWING),
            "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        }
    except Exception as e:  # noqa: BLE001 - the object may be gone already
        return {"error": f"{type(e).__name__}: {e}"}


def main():
    pid, out_path = int(sys.argv[1]), sys.argv[2]
    out = open(out_path, "w", encoding="utf-8")

    def on_event(event):
        try:
            if event.source is None or event.source.get_process_id() != pid:
                return
        except Exception:  # noqa: BLE001 - an object of a process that is gone
            return
        data = event.any_data
        if not isinstance(data, (str, int, float, bool)) and data is not None:
            data = None
        line = {"type": event.type, "detail1": event.detail1, "detail2": event.detail2, "data": data,
                "source": describe(event.source)}
        out.write(json.dumps(line, ensure_ascii=False) + "\n")
        out.flush()

    pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    out.write(json.dumps({"ready": True}) + "\n")
    out.flush()
    signal.signal(signal.SIGTERM, lambda *_: pyatspi.Registry.stop())
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
