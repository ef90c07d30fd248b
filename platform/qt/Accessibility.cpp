// Qt raises accessibility events from inside every widget call, while the layer is in the middle of a
// change: a layout switch hides the focused key (Qt moves and clears its focus), drops the focus to the
// window and gives it to a key of the new layout. An update handler stands between the widgets and the
// bridge:
//   event                                   | what passes
//   ----------------------------------------+--------------------------------------------------------
//   Qt's focus event of one of our widgets  | nothing now; once the input is handled, one focus event
//                                           | for the focused control (a list: its item), if that
//                                           | differs from the last one announced
//   a control going out of sight            | "not showing", if readers heard it appear; for the one
//                                           | announced last, only after the next announcement
//   any other event of a control not shown  | nothing
//   the editor's text removed or replaced   | with the removed text filled in (Qt sends spaces)
//   everything else                         | unchanged
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "QtPeers.h"

namespace {

const char* const kShownProperty = "fivekeysShownToReaders";

TAccessibilitySink& Sink() {
  static TAccessibilitySink sink;
  return sink;
}

QAccessible::UpdateHandler bridgeHandler = nullptr;  // whatever was installed before us; normally none

void Forward(QAccessibleEvent* event) {
  if (Sink()) {
    Sink()(event);
    return;
  }
  QAccessible::UpdateHandler ours = QAccessible::installUpdateHandler(bridgeHandler);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(ours);
}

// A widget of one of our controls that is hidden or disabled, or inside such a control.
bool NotShown(QWidget* widget, TControl* control) { return !widget->isVisible() || !control->Showing(); }

// ---- The focus ----

struct TFocusState {
  QPointer<QWidget> widget;  // what was announced last
  int item = -1;
  bool waiting = false;  // a flush is queued
  // The announced widget was hidden; that is said after the focus has moved on, since the bridge tells
  // the previous owner it lost the focus, and a reader must not hear of a hidden key.
  QPointer<QWidget> hidden;
};

TFocusState& Focus() {
  static TFocusState state;
  return state;
}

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

void Announce(QAccessibleInterface* iface) {
  if (!iface) return;
  QAccessibleEvent event(iface, QAccessible::Focus);
  Forward(&event);
}

void QueueFlush() {
  if (Focus().waiting) return;
  Focus().waiting = true;
  QMetaObject::invokeMethod(qApp, &FlushAccessibleFocus, Qt::QueuedConnection);
}

// ---- The editor ----

struct TRemoved {
  QPointer<QWidget> editor;
  QString text;
};

TRemoved& Removed() {
  static TRemoved removed;
  return removed;
}

// Qt's own text-changed event with the removed text filled in, when it is the change that was noted.
bool ForwardWithRemovedText(QAccessibleEvent* event, QWidget* widget) {
  TRemoved& removed = Removed();
  if (removed.editor != widget) return false;
  QString text = std::exchange(removed.text, QString());
  removed.editor = nullptr;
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

// ---- Keys ----

// A key: a push button that says it can take the focus (the layer gives it; Qt's focus policy stays
// "none" so that Qt never moves it), named by the control's accessible name or else its caption.
class TKeyAccessible : public QAccessibleWidget {
 public:
  explicit TKeyAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  // The caption comes from the control, not from the button: how a caption is drawn is no concern of
  // what is said.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty()) return QAccessibleWidget::text(t);
    TControl* control = ControlOf(widget());
    return control ? FromAnsiLine(control->Caption()) : static_cast<QPushButton*>(widget())->text();
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Whether it may hold the focus at all, not whether it can right now: readers cache this state and
    // hear of no change to it when a layout is shown again.
    TControl* control = ControlOf(widget());
    if (control && control->Focusable()) s.focusable = true;
    return s;
  }
};

QAccessibleInterface* KeyFactory(const QString& className, QObject* object) {
  auto* button = qobject_cast<QPushButton*>(object);
  if (!button || !ControlOf(button)) return nullptr;  // a message box's buttons stay Qt's own
  return new TKeyAccessible(button);
}

void Filter(QAccessibleEvent* event) {
  QObject* object = event->object();
  auto* widget = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
  TControl* control = widget ? ControlOf(widget) : nullptr;
  if (!control) {
    Forward(event);
    return;
  }
  if (event->type() == QAccessible::Focus) {
    QueueFlush();
    return;
  }
  if (event->type() == QAccessible::ObjectHide) {
    // A reader that heard a control appear hears it go; of one it never heard of it hears nothing.
    if (!widget->property(kShownProperty).toBool()) return;
    widget->setProperty(kShownProperty, QVariant());
    if (widget == Focus().widget) {
      Focus().hidden = widget;
      QueueFlush();
      return;
    }
    Forward(event);
    return;
  }
  if (NotShown(widget, control)) return;
  auto type = event->type();
  if ((type == QAccessible::TextRemoved || type == QAccessible::TextUpdated) && ForwardWithRemovedText(event, widget))
    return;
  if (event->type() == QAccessible::ObjectShow) widget->setProperty(kShownProperty, true);
  Forward(event);
}

}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(KeyFactory);
  bridgeHandler = QAccessible::installUpdateHandler(Filter);
}

void SetAccessibilitySink(TAccessibilitySink sink) { Sink() = std::move(sink); }

void NoteRemovedEditorText(QWidget* editor, const QString& removed) {
  Removed().editor = editor;
  Removed().text = removed;
}

void FlushAccessibleFocus() {
  TFocusState& state = Focus();
  state.waiting = false;
  QWidget* widget = QApplication::focusWidget();
  TControl* control = widget ? ControlOf(widget) : nullptr;
  int item = CurrentItem(widget);
  if (control && !NotShown(widget, control) && (widget != state.widget || item != state.item)) {
    state.widget = widget;
    state.item = item;
    Announce(Focusable(widget, item));
  }
  if (QWidget* hidden = state.hidden.data()) {
    state.hidden = nullptr;
    if (state.widget == hidden) state.widget = nullptr;
    QAccessibleEvent event(hidden, QAccessible::ObjectHide);
    Forward(&event);
  }
}
