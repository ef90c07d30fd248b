// What the window tells Qt's accessibility bridge (AT-SPI), and so a screen reader. The layer, not Qt,
// decides where the focus is: Qt's own focus events are held back, and once the input that moved the
// focus has been handled, the one control that then has it (a list: its selected item) is announced,
// once. Nothing is said of a control that is not showing. Keys report themselves focusable although
// Qt must never move the focus to them on its own.
#pragma once

#include <functional>

class QAccessibleEvent;
class QString;
class QWidget;

// Installs the glue; the first peer does it, later calls do nothing.
void InstallAccessibility();

// Where the events that get through go; empty (the default) is Qt's bridge. Tests record them here.
using TAccessibilitySink = std::function<void(QAccessibleEvent* event)>;
void SetAccessibilitySink(TAccessibilitySink sink);

// The text the editor's next change removes: Qt reports only its length (as spaces), a reader wants it.
void NoteRemovedEditorText(QWidget* editor, const QString& removed);

// Announces the focus now if a change is waiting (otherwise that happens once the current input is done).
void FlushAccessibleFocus();
