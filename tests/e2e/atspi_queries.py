"""The AT-SPI queries of the end-to-end tests: a program's window read through the accessibility bus (its
tree of accessible objects, the focused key, the editor, the list, the labels), as a screen reader sees it.

Mixed into the session's Program, which gives it `session` (whose pyatspi() loads the bindings once the
session's buses are in the environment) and `proc` (whose pid names the application on the bus).
"""

from checks import E2EError


class AccessibleWindow:
    """The program's window on the accessibility bus; each query reads it afresh."""

    def a11y_root(self):
        """The program's application object on the accessibility bus, fresh (no cached states or names)."""
        pyatspi = self.session.pyatspi()
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.proc.pid:
                app.clearCache()
                return app
        raise E2EError(f"process {self.proc.pid} is not on the accessibility bus")

    def nodes(self, role=None, name=None, showing_only=True):
        """Accessible objects of the window, depth first, filtered by role name and name."""
        pyatspi = self.session.pyatspi()
        found = []

        def walk(node):
            states = node.getState()
            if showing_only and not states.contains(pyatspi.STATE_SHOWING):
                return
            if (role is None or node.getRoleName() == role) and (name is None or node.name == name):
                found.append(node)
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is not None:
                    walk(child)

        walk(self.a11y_root())
        return found

    def node(self, role, name=None):
        found = self.nodes(role, name)
        if not found:
            raise E2EError(f"no {role} {name or ''} is showing")
        return found[0]

    def focused_button(self):
        """The name of the push button with the focus, or None."""
        pyatspi = self.session.pyatspi()
        for button in self.nodes("push button"):
            if button.getState().contains(pyatspi.STATE_FOCUSED):
                return button.name
        return None

    def editor(self):
        """The enabled multi-line editor: its text (as Qt has it: Unicode, line breaks as \\n), caret, selection
        (start, end) or None, and whether it has the focus."""
        pyatspi = self.session.pyatspi()
        for node in self.nodes("text"):
            states = node.getState()
            if states.contains(pyatspi.STATE_MULTI_LINE) and states.contains(pyatspi.STATE_ENABLED):
                text = node.queryText()
                selection = text.getSelection(0) if text.getNSelections() > 0 else None
                if selection is not None and selection[0] == selection[1]:
                    selection = None
                return {
                    "text": text.getText(0, -1),
                    "caret": text.caretOffset,
                    "selection": tuple(selection) if selection else None,
                    "focused": states.contains(pyatspi.STATE_FOCUSED),
                }
        raise E2EError("no enabled multi-line editor is showing")

    def list_box(self):
        """The list: (item names in order, the name of the selected item or None, whether it has the focus)."""
        pyatspi = self.session.pyatspi()
        box = self.node("list")
        items, selected = [], None
        for i in range(box.childCount):
            item = box.getChildAtIndex(i)
            items.append(item.name)
            if item.getState().contains(pyatspi.STATE_SELECTED):
                selected = item.name
        return items, selected, box.getState().contains(pyatspi.STATE_FOCUSED)

    def labels(self):
        return [label.name for label in self.nodes("label")]
