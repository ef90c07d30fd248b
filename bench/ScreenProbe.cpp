#include "ScreenProbe.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <xcb/xcb.h>

// Xlib's macros clash with Qt's names: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {
constexpr auto kTimeout = std::chrono::seconds(20);  // a key that never arrives is a failed run
// A key is finished once the loop has slept this long: Qt's next frame is due at once (the parent sets
// QT_QPA_UPDATE_IDLE_TIME=0), so a quiet loop has nothing left to paint.
constexpr std::int64_t kQuietNanoseconds = 20'000'000;
constexpr auto kPoll = std::chrono::milliseconds(1);

std::int64_t ThreadCpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Times the system took the CPU from this thread while it could have gone on.
long ThreadPreemptions() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
}
}  // namespace

std::int64_t MonotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

TScreenProbe::TScreenProbe(std::function<bool()> ready, std::vector<KeyStep> script)
    : ready_(std::move(ready)), script_(std::move(script)) {
  qApp->installNativeEventFilter(this);
  qApp->installEventFilter(this);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TScreenProbe::AboutToBlock);
  connect(dispatcher, &QAbstractEventDispatcher::awake, this, &TScreenProbe::Awake);
}

TScreenProbe::~TScreenProbe() {
  if (driver_) {
    driver_->join();
    delete driver_;
  }
  qApp->removeNativeEventFilter(this);
}

void TScreenProbe::Start() { driver_ = new std::thread([this] { Drive(); }); }

// ---- The GUI thread ----

bool TScreenProbe::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  int kind = static_cast<xcb_generic_event_t*>(message)->response_type & ~0x80;
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!inFlight_) {
    inFlight_ = true;
    arrival_ = MonotonicNanoseconds();
    arrivalCpu_ = ThreadCpuNanoseconds();
    arrivalPreempted_ = ThreadPreemptions();
    doneAt_ = 0;
    paintedSinceSleep_ = false;
    painted_.clear();
    paintedClasses_.clear();
    pixels_ = 0;
    classPixels_.clear();
  }
  return false;
}

bool TScreenProbe::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::Paint) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!inFlight_) return false;
  // A scroll area's viewport is a plain QWidget: name it after its area.
  std::string name = object->metaObject()->className();
  if (QObject* parent = object->parent(); parent && name == "QWidget")
    name = std::string(parent->metaObject()->className()) + ".viewport";
  paintedSinceSleep_ = true;
  if (painted_.insert(object).second) ++paintedClasses_[name];
  for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
    pixels_ += static_cast<long>(r.width()) * r.height();
    classPixels_[name] += static_cast<long>(r.width()) * r.height();
  }
  return false;
}

void TScreenProbe::AboutToBlock() {
  std::int64_t now = MonotonicNanoseconds();
  std::lock_guard<std::mutex> lock(mutex_);
  blocked_ = true;
  blockedAt_ = now;
  if (inFlight_ && (doneAt_ == 0 || paintedSinceSleep_)) {
    doneAt_ = now;
    doneCpu_ = ThreadCpuNanoseconds();
    donePreempted_ = ThreadPreemptions();
    paintedSinceSleep_ = false;
  }
  if (!windowShown_) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()) continue;
      window_ = window->winId();
      windowShown_ = true;
    }
  }
  if (windowShown_ && !windowReady_ && ready_()) windowReady_ = true;
  changed_.notify_all();
}

void TScreenProbe::Awake() {
  std::lock_guard<std::mutex> lock(mutex_);
  blocked_ = false;
}

void TScreenProbe::Finish(std::int64_t end) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t step = samples_.size();
  const char* kind = step < script_.size() ? script_[step].kind : "?";
  int widgets = static_cast<int>(painted_.size());
  samples_.push_back({kind, (doneAt_ != 0 ? doneAt_ : end) - arrival_, widgets, pixels_, paintedClasses_,
                      classPixels_, doneCpu_ - arrivalCpu_, donePreempted_ - arrivalPreempted_,
                      static_cast<int>(step)});
  inFlight_ = false;
}

// ---- The driver thread ----

bool TScreenProbe::WaitUntil(const bool& flag) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, kTimeout, [&] { return flag; })) failed_ = true;
  return !failed_;
}

// Waits until the key has arrived and the loop has been asleep long enough; returns when it fell asleep.
bool TScreenProbe::WaitUntilQuiet(std::int64_t& end) {
  std::int64_t deadline = MonotonicNanoseconds() + std::chrono::nanoseconds(kTimeout).count();
  for (;;) {
    std::this_thread::sleep_for(kPoll);
    std::int64_t now = MonotonicNanoseconds();
    std::lock_guard<std::mutex> lock(mutex_);
    if (inFlight_ && blocked_ && blockedAt_ > arrival_ && now - blockedAt_ >= kQuietNanoseconds) {
      end = blockedAt_;
      return true;
    }
    if (now > deadline) return failed_ = true, false;
  }
}

bool WaitForXServer() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) {
      XCloseDisplay(display);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TScreenProbe::Drive() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) failed_ = true;
  // The window must have the input focus for XTest's keys to reach it; no window manager gives it.
  // A key is held until the window is quiet: on a busy machine that can outlast the auto-repeat delay,
  // and a repeated Enter would click twice and put the rest of the script off its keys.
  if (display) XAutoRepeatOff(display);
  if (display && WaitUntil(windowShown_)) {
    XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    XSync(display, False);
    WaitUntil(windowReady_);
  }
  for (const KeyStep& step : script_) {
    if (failed_) break;
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, step.keysym), step.press, CurrentTime);
    XFlush(display);
    std::int64_t end = 0;
    if (!WaitUntilQuiet(end)) {
      std::fprintf(stderr, "screen_bench: key %zu of %zu did not arrive\n", samples_.size() + 1,
                   script_.size());
      break;
    }
    QMetaObject::invokeMethod(this, [this, end] { Finish(end); }, Qt::BlockingQueuedConnection);
  }
  if (display) XCloseDisplay(display);
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
