// The Qt backend and the one input filter. The filter eats every key event of the main window, so Qt
// does no navigation of its own, and turns it into calls of the input door, and pointer presses into
// calls of the form. The backend owns no timer of the program's: the door and the window set TTimers,
// which the backend's loop fires.
#include "QtPlatform.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QThread>
#include <QSocketNotifier>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>

#include "Ansi.h"
#include "ControlOf.h"
#include "FocusAnnouncer.h"
#include "GamePads.h"
#include "Forms.h"
#include "KeyAccessible.h"
#include "KeyCodes.h"
#include "QtPeers.h"
#include "Timeline.h"
#include "Timer.h"
#include "X11Keyboard.h"

namespace {

TShiftState ShiftOf(const QInputEvent* e) {
  TShiftState s;
  s.shift = e->modifiers() & Qt::ShiftModifier;
  s.ctrl = e->modifiers() & Qt::ControlModifier;
  s.alt = e->modifiers() & Qt::AltModifier;
  return s;
}

// One key event from any source, keyboard or game pad, on its way to the door. The announcer holds back
// the focus moves of a held key until its release.
void KeyEvent(int key, WORD own, TShiftState shift, bool press, bool autoRepeat) {
  TInputDoor& door = Application->Door();
  if (press) {
    if (autoRepeat)
      Announcer().HoldFocus();
    else
      Announcer().ReleaseFocus();  // another key: whatever was held has been let go
    door.Press(key, own, shift, autoRepeat, Now());
  } else {
    door.Release(key, own, shift, autoRepeat, Now());
    if (!autoRepeat) Announcer().ReleaseFocus();
  }
}

// Actions posted to the loop below the window's repaint, which Qt posts at low priority: a zero timer
// or a queued call would run before it, and with it before the window's next frame.
class TAfterRepaint : public QObject {
 public:
  void Post(std::function<void()> action) {
    QCoreApplication::postEvent(this, new TAction(std::move(action)), Qt::LowEventPriority - 1);
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != ActionType()) return QObject::event(e);
    static_cast<TAction*>(e)->action();
    return true;
  }

 private:
  static QEvent::Type ActionType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  struct TAction : QEvent {
    // Named in full: inside a QEvent, `Type` is QEvent's own enum.
    explicit TAction(std::function<void()> action) : QEvent(TAfterRepaint::ActionType()), action(std::move(action)) {}
    std::function<void()> action;
  };
};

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
          Announcer().ReleaseFocus();  // a held key's release may never come
          Application->Door().Forget();
        }
        return false;
      case QEvent::Close:
        if (widget == window) {
          Application->Door().Close();  // closed by the desktop: no key or step reaches it any more
          Application->Terminate();
        }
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

// A timer's event is the program's, as a key is: it runs inside the main form's guard.
void Fire(TTimer* timer) {
  if (TForm* form = Application->MainForm())
    form->Guard([timer] { timer->Fire(); });
  else
    timer->Fire();
}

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
  void TimerChanged(TTimer* timer) override {
    QTimer*& qt = timers_[timer];
    if (!qt) {
      qt = new QTimer(qApp);
      qt->setSingleShot(true);
      qt->setTimerType(Qt::PreciseTimer);
      QObject::connect(qt, &QTimer::timeout, [timer] { Fire(timer); });
    }
    if (std::optional<TClock> when = timer->When())
      qt->start(static_cast<int>(std::clamp<TClock>(*when - Now(), 0, 1 << 30)));
    else
      qt->stop();
  }
  void TimerGone(TTimer* timer) override {
    if (auto found = timers_.find(timer); found != timers_.end()) {
      delete found->second;
      timers_.erase(found);
    }
  }
  void Quit() override { QCoreApplication::quit(); }
  std::unordered_map<TTimer*, QTimer*> timers_;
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
    startWatch.Started();
    QApplication::setStyle("windows");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    app.installEventFilter(&filter);
    UseDetectableAutoRepeat();
    if (int delay = AutoRepeatDelay(); delay > 0) Application->Door().SetRepeatDelay(delay);
    QAccessible::installFactory(KeyAccessibleFactory);
    SetBackend(&backend);
    // Game pads start once the window's first frame is drawn, on a thread of their own: SDL's start takes
    // tens of milliseconds of the clock, which neither the first frame nor the first key should wait
    // for; their devices are looked for while the user already sees the keyboard, and a pad's presses
    // reach no inactive window anyway.
    if (gamePads) AfterFirstFrameWhen(StartedAndActive, [this] { StartGamePadsAside(); });
    // The icon's seven images cost a few milliseconds to decode and Qt hands them all to the X server
    // as the window is mapped: they come once the window stands drawn and active (its start-up done),
    // for the taskbar a moment later; or after a second, for a window the desktop never activates.
    AfterFirstFrameWhen(StartedAndActive, [this] { SetIcon(); });
    QTimer::singleShot(kIconAtTheLatest, &app, [this] { SetIcon(); });
  }
  ~Impl() {
    if (padStart.joinable()) padStart.join();  // a start still under way uses the pads
    pads.reset();
    Application->DestroyForms();
    SetBackend(nullptr);
    QAccessible::removeFactory(KeyAccessibleFactory);
  }
  TNoQtScaling noScaling;
  TQtStartWatch startWatch;
  QApplication app;
  TInputFilter filter;
  TQtBackend backend;
  TFocusAnnouncer announcer;  // before any widget exists, so that no event of ours reaches the bridge unfiltered

  // Runs `action` from the loop, once, after the first frame drawn with `ready()` true: at the loop's
  // first sleep with it true the window's repaint is still to come (Qt posts it at low priority), so the
  // action is posted below it. The window's first run of the loop comes before it is shown, active and
  // filled.
  void AfterFirstFrameWhen(std::function<bool()> ready, std::function<void()> action) {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &app,
                                   [this, connection, ready = std::move(ready), action = std::move(action)] {
                                     if (!ready()) return;
                                     QObject::disconnect(*connection);
                                     afterRepaint.Post(action);
                                   });
  }
  TAfterRepaint afterRepaint;
  // A window of ours is active and on screen, and the main window has had its first activation (its
  // start-up).
  static bool StartedAndActive() {
    TForm* form = Application->MainForm();
    QWidget* active = QApplication::activeWindow();
    return active && active->windowHandle() && active->windowHandle()->isExposed() && form && form->Activated();
  }
  void SetIcon() {
    if (iconSet) return;
    iconSet = true;
    UseEmbeddedIcon();
    TimelineMark("icon set");
  }
  bool iconSet = false;
  static constexpr int kIconAtTheLatest = 1000;  // ms
  // SDL starts on the pads' thread; what it reads is read and sent to the door on the loop's, since the
  // door is not thread-safe.
  void StartGamePadsAside() {
    pads = std::make_unique<TGamePads>([](int key, bool down, bool autoRepeat) {
      KeyEvent(key, VK_UNKNOWN, TShiftState{}, down, autoRepeat);
    });
    padStart = std::thread([this] {
      TimelineMark("game pads starting");
      const bool started = pads->Start();
      TimelineMark(kPadsStartedMark);
      QMetaObject::invokeMethod(&app, [this, started] { GamePadsStarted(started); }, Qt::QueuedConnection);
    });
  }
  void GamePadsStarted(bool started) {
    if (padStart.joinable()) padStart.join();
    if (!started) {
      pads.reset();
      return;
    }
    padTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&padTimer, &QTimer::timeout, [this] {
      pads->Poll(Now(), QApplication::activeWindow() != nullptr);
      padTimer.setInterval(pads->HasDevices() ? kPadPollEvery : kPadLookEvery);
    });
    padTimer.start(kPadPollEvery);
  }
  // With a device, every 10 ms: well under a press's length, well over its cost. Without one the loop
  // only looks for a device plugged in, four times a second, and otherwise sleeps as a window should.
  static constexpr int kPadPollEvery = 10;
  static constexpr int kPadLookEvery = 250;
  std::unique_ptr<TGamePads> pads;
  std::thread padStart;  // while SDL starts
  QTimer padTimer;
};

TQtPlatform::TQtPlatform(int& argc, char** argv, bool gamePads)
    : impl_(std::make_unique<Impl>(argc, argv, gamePads)) {}

namespace {
int signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte down a pipe the loop watches.
void OnEndSignal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

void TQtPlatform::EndLoopOnSignals() {
  if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &impl_->app);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    Application->Terminate();
  });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

namespace {
// The text on offer, which notes when another program takes a copy of it.
class TOfferedText : public QMimeData {
 public:
  mutable bool taken = false;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    taken = true;
    return QMimeData::retrieveData(mimeType, type);
  }
};
}  // namespace

void TQtPlatform::LeaveOnClipboard(const std::string& utf8) {
  auto* offered = new TOfferedText;
  offered->setText(QString::fromStdString(utf8));
  QGuiApplication::clipboard()->setMimeData(offered, QClipboard::Clipboard);
  // A manager that follows the standard asks for the text as the application goes (Qt answers it then).
  // Many others copy what is offered as soon as they notice it: wait until one has, a little while at most.
  QElapsedTimer waited;
  waited.start();
  while (!offered->taken && waited.elapsed() < kClipboardWait) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

void TQtPlatform::Room(int& width, int& height) const {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
  // The frame is only known once a window manager has put it round a window that shows: the style's
  // own title bar and frame stand in for it.
  QStyle* style = QApplication::style();
  int border = style ? 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  int title = style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
  width = std::max(1, room.width() - border);
  height = std::max(1, room.height() - border - title);
}

void TQtPlatform::OfferOnClipboard(const std::string& utf8) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(utf8), QClipboard::Clipboard);
}

bool TQtPlatform::OnWayland() const { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

TQtPlatform::~TQtPlatform() = default;
