// The Qt backend and the one input filter. The filter eats every key event of the main window, so Qt
// does no navigation of its own, and turns it, and pointer presses, into calls of the form's door.
#include "QtPlatform.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "Ansi.h"
#include "ControlOf.h"
#include "FocusAnnouncer.h"
#include "GamePads.h"
#include "Forms.h"
#include "KeyAccessible.h"
#include "KeyCodes.h"
#include "QtPeers.h"
#include "Timeline.h"
#include "X11Keyboard.h"

void KeyEvent(int key, WORD own, TShiftState shift, bool press, bool autoRepeat);
void WakeDoor();

namespace {

TShiftState ShiftOf(const QInputEvent* e) {
  TShiftState s;
  s.shift = e->modifiers() & Qt::ShiftModifier;
  s.ctrl = e->modifiers() & Qt::ControlModifier;
  s.alt = e->modifiers() & Qt::AltModifier;
  return s;
}

// The door's clock: milliseconds that only go forward.
TInputDoor::Clock Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Wakes the door when a press it holds back (a key that must be held a while) is due.
QTimer& DoorTimer() {
  static QTimer* timer = [] {
    auto* t = new QTimer(qApp);
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, [] {
      Application->Door().Tick(Now());
      WakeDoor();
    });
    return t;
  }();
  return *timer;
}

}  // namespace

void WakeDoor() {
  std::optional<TInputDoor::Clock> due = Application->Door().NextDeadline();
  if (!due) {
    DoorTimer().stop();
    return;
  }
  DoorTimer().start(static_cast<int>(std::clamp<TInputDoor::Clock>(*due - Now(), 0, 1 << 30)));
}

// One key event from any source, keyboard or game pad, on its way to the door.
void KeyEvent(int key, WORD own, TShiftState shift, bool press, bool autoRepeat) {
  TInputDoor& door = Application->Door();
  if (press) {
    if (autoRepeat)
      HoldAccessibleFocus();
    else
      ReleaseAccessibleFocus();  // another key: whatever was held has been let go
    door.Press(key, own, shift, autoRepeat, Now());
  } else {
    door.Release(key, own, shift, autoRepeat, Now());
    if (!autoRepeat) ReleaseAccessibleFocus();
  }
  WakeDoor();
}

namespace {

class TInputFilter : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    TForm* form = Application->MainForm();
    if (!form || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    QWidget* window = static_cast<TQtPeer&>(form->Peer()).Widget();
    if (widget->window() != window) return false;  // message boxes keep their own keys
    switch (event->type()) {
      case QEvent::ShortcutOverride: return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: return Key(form, static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: return Pointer(form, widget, static_cast<QMouseEvent*>(event));
      case QEvent::WindowActivate:
        if (widget == window) form->Activate();
        return false;
      case QEvent::WindowDeactivate:
        if (widget == window) {
          ReleaseAccessibleFocus();  // a held key's release may never come
          Application->Door().Forget();
        }
        return false;
      case QEvent::Close:
        if (widget == window) Application->Terminate();
        return false;
      default: return false;
    }
  }

 private:
  static bool Key(TForm* form, QKeyEvent* e) {
    if (IsModifierKey(e->key())) return true;
    KeyEvent(e->key(), VirtualKey(e->key()), ShiftOf(e), e->type() == QEvent::KeyPress, e->isAutoRepeat());
    return true;
  }

  static bool Pointer(TForm* form, QWidget* widget, QMouseEvent* e) {
    if (qobject_cast<QScrollBar*>(widget)) return false;  // scrolling with the pointer stays Qt's
    TControl* control = ControlOf(widget);
    if (!control || control == form || e->button() != Qt::LeftButton) return control && control != form;
    if (e->type() == QEvent::MouseButtonRelease) {
      form->PointerUp(control);
      return true;
    }
    int where = static_cast<TQtPeer&>(control->Peer()).PlaceAt(widget, e->position().toPoint());
    form->PointerDown(control, where);
    return true;
  }
};

class TQtBackend : public TBackend {
 public:
  std::unique_ptr<TPeer> CreatePeer(TControl* control, TControlKind kind) override {
    return CreateQtPeer(control, kind);
  }
  int PixelsPerInch() override {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
  }
  void Run(TForm*) override { QApplication::exec(); }
  void Quit() override { QCoreApplication::quit(); }
  void ShowError(const AnsiString& title, const AnsiString& message) override {
    if (QGuiApplication::platformName() == "offscreen") {
      // Nobody could close a box there: it would block for ever. Say it on the error stream instead.
      std::fprintf(stderr, "%s: %s\n", Utf8(title).c_str(), Utf8(message).c_str());
      return;
    }
    TForm* form = Application->MainForm();
    QWidget* parent = form ? static_cast<TQtPeer&>(form->Peer()).Widget() : nullptr;
    QMessageBox box(QMessageBox::Critical, FromAnsi(title), FromAnsi(message), QMessageBox::Ok, parent);
    box.exec();
    // Without a window manager nobody gives the window its activation back once the box is gone, and
    // the keys would go nowhere. Qt restores the focus to the control that had it.
    if (parent && parent->isVisible()) {
      parent->raise();
      parent->activateWindow();
    }
  }
};

// The program's icon, for every window of it, error boxes included: the images the executable embeds under
// the resource folder :/icon, one per size. A program that embeds none keeps the desktop's default.
void UseEmbeddedIcon() {
  QIcon icon;
  const QDir folder(":/icon");
  for (const QString& name : folder.entryList(QDir::Files)) icon.addFile(folder.filePath(name));
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

}  // namespace

// Sizes are scaled by the layer itself, from design pixels; Qt must not scale them again.
struct TNoQtScaling {
  TNoQtScaling() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }
};

struct TQtPlatform::Impl {
  Impl(int& argc, char** argv, bool gamePads) : app(argc, argv) {
    QApplication::setStyle("windows");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    app.installEventFilter(&filter);
    UseEmbeddedIcon();
    UseDetectableAutoRepeat();
    QAccessible::installFactory(KeyAccessibleFactory);
    SetBackend(&backend);
    if (gamePads) StartGamePads();
  }
  ~Impl() {
    pads.reset();
    Application->DestroyForms();
    SetBackend(nullptr);
    QAccessible::removeFactory(KeyAccessibleFactory);
  }
  TNoQtScaling noScaling;
  QApplication app;
  TInputFilter filter;
  TQtBackend backend;
  TFocusAnnouncer announcer;  // before any widget exists, so that no event of ours reaches the bridge unfiltered

  // Game pads start after the window is up: their devices are looked for while the user already sees
  // the keyboard, not before. The loop's first run comes before the window is active and filled, so
  // they wait for its first sleep with an active window (SDL's start takes tens of milliseconds of the
  // clock); a pad's presses reach no inactive window anyway.
  void StartGamePads() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    padsWaiting = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &app, [this] {
      if (!QApplication::activeWindow()) return;
      QObject::disconnect(padsWaiting);
      QTimer::singleShot(0, &app, [this] { StartGamePadsNow(); });
    });
  }
  void StartGamePadsNow() {
    TimelineMark("game pads starting");
    pads = std::make_unique<TGamePads>([](int key, bool down, bool autoRepeat) {
      KeyEvent(key, VK_UNKNOWN, TShiftState{}, down, autoRepeat);
    });
    bool started = pads->Start();
    TimelineMark(kPadsStartedMark);
    if (!started) {
      pads.reset();
      return;
    }
    padTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&padTimer, &QTimer::timeout, [this] {
      pads->Poll(Now(), QApplication::activeWindow() != nullptr);
    });
    padTimer.start(kPadPollEvery);
  }
  QMetaObject::Connection padsWaiting;
  static constexpr int kPadPollEvery = 10;  // ms: well under a press's length, well over its cost
  std::unique_ptr<TGamePads> pads;
  QTimer padTimer;
};

TQtPlatform::TQtPlatform(int& argc, char** argv, bool gamePads)
    : impl_(std::make_unique<Impl>(argc, argv, gamePads)) {}

TQtPlatform::~TQtPlatform() = default;
