// What the window tells Qt's accessibility bridge (AT-SPI), and so a screen reader. The layer, not Qt,
// decides where the focus is: Qt's own focus events are held back, and once the input that moved the
// focus has been handled, the one control that then has it (a list: its selected item) is announced,
// once. Nothing is said of a control that is not showing. The platform owns the one announcer; it
// stands between the widgets and the bridge for as long as it lives.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Where the events that get through go; empty (the default) is Qt's bridge. Tests record them here.
using TAccessibilitySink = std::function<void(QAccessibleEvent* event)>;

class TFocusAnnouncer {
 public:
  TFocusAnnouncer();
  ~TFocusAnnouncer();
  TFocusAnnouncer(const TFocusAnnouncer&) = delete;
  TFocusAnnouncer& operator=(const TFocusAnnouncer&) = delete;

  void SetSink(TAccessibilitySink sink) { sink_ = std::move(sink); }
  // The text the editor's next change removes: Qt reports only its length (as spaces), a reader wants it.
  void NoteRemovedText(QWidget* editor, const QString& removed);
  // Announces the focus now if a change is waiting (otherwise that happens once the current input is done).
  void Flush();
  // An edit of the editor's text: Qt reports the caret and selection the text carries along, then again
  // those the edit ends with. Between these two calls they are held back; Release tells of each, once,
  // as the edit leaves it.
  void HoldCaret(QWidget* editor);
  void ReleaseCaret(QWidget* editor);
  // While a key is held, the focus its repeats move is told only once it is released: a reader says
  // where the cursor stopped, not every key it passed on the way.
  void HoldFocus() { focusHeld_ = true; }
  void ReleaseFocus();

 private:
  static void Update(QAccessibleEvent* event);  // Qt's update handler is a plain function
  void Filter(QAccessibleEvent* event);
  void Forward(QAccessibleEvent* event);
  void QueueFlush();
  bool ForwardWithRemovedText(QAccessibleEvent* event, QWidget* widget);

  QAccessible::UpdateHandler bridgeHandler_ = nullptr;  // whatever was installed before; normally none
  TAccessibilitySink sink_;

  // The focus.
  QPointer<QWidget> announced_;  // what was announced last
  int announcedItem_ = -1;
  bool waiting_ = false;  // a flush is queued
  bool focusHeld_ = false;  // a key is held: the focus is told on its release
  // The announced widget was hidden; that is said after the focus has moved on, since the bridge tells
  // the previous owner it lost the focus, and a reader must not hear of a hidden key.
  QPointer<QWidget> hidden_;

  // The editor's change under way.
  QPointer<QWidget> removedFrom_;
  QString removed_;
  QPointer<QWidget> held_;      // whose caret and selection events wait
  bool caretHeld_ = false;      // a caret move is waiting
  bool selectionHeld_ = false;  // a selection change is waiting
  bool releaseQueued_ = false;  // a release is queued, in case the edit's selection never comes
};

// The one announcer, for the peers, the input filter and tests: the platform installs it before any
// widget exists and keeps it until the last one is gone.
TFocusAnnouncer& Announcer();
