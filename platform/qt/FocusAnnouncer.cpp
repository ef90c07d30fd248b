// Qt raises accessibility events from inside every widget call, while the layer is in the middle of a
// change: a layout switch hides the focused key (Qt moves and clears its focus), drops the focus to the
// window and gives it to a key of the new layout. The announcer's update handler stands between the
// widgets and the bridge:
//   event                                   | what passes
//   ----------------------------------------+--------------------------------------------------------
//   Qt's focus event of one of our widgets  | nothing now; once the input is handled, one focus event
//                                           | for the focused control (a list: its item), if that
//                                           | differs from the last one announced
//   a control going out of sight            | "not showing", if readers heard it appear; for the one
//                                           | announced last, only after the next announcement
//   any other event of a control not shown  | nothing
//   the editor's text removed or replaced   | with the removed text filled in (Qt sends spaces)
//   the editor's caret or selection moved   | nothing now if an edit holds them; when it is done, one
//   during an edit                          | caret move and one selection change, as the edit left them
//   everything else                         | unchanged
#include "FocusAnnouncer.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>

#include <cassert>
#include <utility>

#include "ControlOf.h"
#include "Controls.h"

namespace {

const char* const kShownProperty = "fivekeysShownToReaders";

TFocusAnnouncer* current = nullptr;  // Qt's update handler is a plain function: it finds the announcer here

// A widget of one of our controls that is hidden or disabled, or inside such a control.
bool NotShown(QWidget* widget, TControl* control) { return !widget->isVisible() || !control->Showing(); }

int CurrentItem(QWidget* widget) {
  auto* list = qobject_cast<QListWidget*>(widget);
  return list ? list->currentRow() : -1;
}

// The focused item of a list, or the widget itself.
QAccessibleInterface* Focusable(QWidget* widget, int item) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (iface && item >= 0 && item < iface->childCount()) return iface->child(item);
  return iface;
}

}  // namespace

TFocusAnnouncer::TFocusAnnouncer() {
  current = this;
  bridgeHandler_ = QAccessible::installUpdateHandler(&TFocusAnnouncer::Update);
}

TFocusAnnouncer::~TFocusAnnouncer() {
  QAccessible::installUpdateHandler(bridgeHandler_);
  current = nullptr;
}

void TFocusAnnouncer::Update(QAccessibleEvent* event) {
  if (current) current->Filter(event);
}

void TFocusAnnouncer::Forward(QAccessibleEvent* event) {
  if (sink_) {
    sink_(event);
    return;
  }
  QAccessible::UpdateHandler ours = QAccessible::installUpdateHandler(bridgeHandler_);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(ours);
}

void TFocusAnnouncer::QueueFlush() {
  if (waiting_) return;
  waiting_ = true;
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (current) current->Flush();  // the announcer may be gone by the time the queue gets here
      },
      Qt::QueuedConnection);
}

// ---- The editor ----

void TFocusAnnouncer::NoteRemovedText(QWidget* editor, const QString& removed) {
  removedFrom_ = editor;
  removed_ = removed;
}

// Qt's own text-changed event with the removed text filled in, when it is the change that was noted.
bool TFocusAnnouncer::ForwardWithRemovedText(QAccessibleEvent* event, QWidget* widget) {
  if (removedFrom_ != widget) return false;
  QString text = std::exchange(removed_, QString());
  removedFrom_ = nullptr;
  if (event->type() == QAccessible::TextRemoved) {
    auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
    if (e->textRemoved().size() != text.size()) return false;
    QAccessibleTextRemoveEvent filled(widget, e->changePosition(), text);
    filled.setCursorPosition(e->cursorPosition());
    Forward(&filled);
    return true;
  }
  if (event->type() == QAccessible::TextUpdated) {
    auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
    if (e->textRemoved().size() != text.size()) return false;
    QAccessibleTextUpdateEvent filled(widget, e->changePosition(), text, e->textInserted());
    filled.setCursorPosition(e->cursorPosition());
    Forward(&filled);
    return true;
  }
  return false;
}

void TFocusAnnouncer::HoldCaret(QWidget* editor) {
  if (held_ == editor) return;
  ReleaseCaret(held_);
  held_ = editor;
  caretHeld_ = selectionHeld_ = false;
  // The peer sets the selection after every edit; should it not, the events still go out once the
  // input is done. One call waits at a time, however many edits come before the event loop runs.
  if (releaseQueued_) return;
  releaseQueued_ = true;
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (!current) return;
        current->releaseQueued_ = false;
        current->ReleaseCaret(current->held_);
      },
      Qt::QueuedConnection);
}

void TFocusAnnouncer::ReleaseCaret(QWidget* editor) {
  if (!editor || held_ != editor) return;
  held_ = nullptr;
  bool caret = std::exchange(caretHeld_, false);
  bool selection = std::exchange(selectionHeld_, false);
  auto* edit = qobject_cast<QPlainTextEdit*>(editor);
  TControl* control = ControlOf(editor);
  if (!edit || !control || NotShown(editor, control)) return;
  QTextCursor cursor = edit->textCursor();
  if (caret) {
    QAccessibleTextCursorEvent event(editor, cursor.position());
    Forward(&event);
  }
  if (selection) {
    QAccessibleTextSelectionEvent event(editor, cursor.selectionStart(), cursor.selectionEnd());
    event.setCursorPosition(cursor.position());
    Forward(&event);
  }
}

// ---- Every event ----

void TFocusAnnouncer::Filter(QAccessibleEvent* event) {
  QObject* object = event->object();
  auto* widget = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
  TControl* control = widget ? ControlOf(widget) : nullptr;
  if (!control) {
    Forward(event);
    return;
  }
  auto type = event->type();
  if (type == QAccessible::Focus) {
    QueueFlush();
    return;
  }
  if (type == QAccessible::ObjectHide) {
    // A reader that heard a control appear hears it go; of one it never heard of it hears nothing.
    if (!widget->property(kShownProperty).toBool()) return;
    widget->setProperty(kShownProperty, QVariant());
    if (widget == announced_) {
      hidden_ = widget;
      QueueFlush();
      return;
    }
    Forward(event);
    return;
  }
  if (NotShown(widget, control)) return;
  if (widget == held_ && type == QAccessible::TextCaretMoved) {
    caretHeld_ = true;
    return;
  }
  if (widget == held_ && type == QAccessible::TextSelectionChanged) {
    selectionHeld_ = true;
    return;
  }
  if ((type == QAccessible::TextRemoved || type == QAccessible::TextUpdated) && ForwardWithRemovedText(event, widget))
    return;
  if (type == QAccessible::ObjectShow) widget->setProperty(kShownProperty, true);
  Forward(event);
}

// ---- The focus ----

void TFocusAnnouncer::ReleaseFocus() {
  if (!focusHeld_) return;
  focusHeld_ = false;
  Flush();
}

void TFocusAnnouncer::Flush() {
  waiting_ = false;
  if (focusHeld_) return;  // the release flushes
  QWidget* widget = QApplication::focusWidget();
  TControl* control = widget ? ControlOf(widget) : nullptr;
  int item = CurrentItem(widget);
  if (control && !NotShown(widget, control) && (widget != announced_ || item != announcedItem_)) {
    announced_ = widget;
    announcedItem_ = item;
    if (QAccessibleInterface* iface = Focusable(widget, item)) {
      QAccessibleEvent event(iface, QAccessible::Focus);
      Forward(&event);
    }
  }
  if (QWidget* hidden = hidden_.data()) {
    hidden_ = nullptr;
    if (announced_ == hidden) announced_ = nullptr;
    QAccessibleEvent event(hidden, QAccessible::ObjectHide);
    Forward(&event);
  }
}

// ---- For the peers and tests ----

TFocusAnnouncer& Announcer() {
  assert(current && "the platform installs the announcer before any widget exists");
  return *current;
}
