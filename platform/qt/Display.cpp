// Whether a display is there for Qt: without one Qt aborts the process and advises reinstalling the
// program, which helps nobody. What costs nothing (the names in the environment, a Wayland socket) is
// checked before Qt starts; whether an X server answers at the display named is learnt from Qt's own
// attempt, so that a normal start does not connect twice.
#include <QString>
#include <QtGlobal>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Messages.h"
#include "QtPlatform.h"

// Xlib's macros clash with Qt's names: it comes last.
#include <X11/Xlib.h>

namespace {
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool WaylandThere() {
  std::string display = Env("WAYLAND_DISPLAY");
  if (display.empty()) display = "wayland-0";
  std::string path = display[0] == '/' ? display : Env("XDG_RUNTIME_DIR") + "/" + display;
  struct stat st;
  return (display[0] == '/' || !Env("XDG_RUNTIME_DIR").empty()) && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool X11There(bool connect) {
  if (Env("DISPLAY").empty()) return false;
  if (!connect) return true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

bool DisplayThere(bool connect, std::string& why) {
  std::string platform = Env("QT_QPA_PLATFORM");
  platform = platform.substr(0, platform.find_first_of(":;"));
  if (!platform.empty() && platform != "xcb" && platform.rfind("wayland", 0) != 0) return true;  // offscreen, vnc, …
  if (platform == "xcb" && X11There(connect)) return true;
  if (platform.rfind("wayland", 0) == 0 && WaylandThere()) return true;
  if (platform.empty() && (X11There(connect) || WaylandThere())) return true;
  if (platform.rfind("wayland", 0) == 0)
    why = Fill(Tr("no Wayland display (WAYLAND_DISPLAY=%1)"), {Env("WAYLAND_DISPLAY")});
  else if (Env("DISPLAY").empty())
    why = Tr("no display: DISPLAY is not set; start the program in a desktop session");
  else
    why = Fill(Tr("cannot open the display %1"), {Env("DISPLAY")});
  return false;
}

// While Qt starts: its warnings wait, and its abort becomes the program's one line and exit status 1.
struct THeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
QtMessageHandler QtsOwnHandler = nullptr;
std::mutex HeldLock;  // Qt's own threads may warn while its start is under way
bool Holding = false;
std::vector<THeldMessage> Held;

void WhileQtStarts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    std::unique_lock<std::mutex> lock(HeldLock);
    if (Holding) {
      Held.push_back({type, context.category ? context.category : "", message});
      return;
    }
    lock.unlock();
    QtsOwnHandler(type, context, message);
    return;
  }
  std::string why;
  if (DisplayThere(true, why)) {  // not the display: what Qt said last before it gave up tells why
    std::lock_guard<std::mutex> lock(HeldLock);
    why = (Held.empty() ? message : Held.back().text).section('\n', 0, 0).toStdString();
  }
  std::fprintf(stderr, "fivekeys: %s\n", why.c_str());
  std::_Exit(1);
}
}  // namespace

bool CanOpenDisplay(std::string& why) { return DisplayThere(false, why); }

TQtStartWatch::TQtStartWatch() {
  std::lock_guard<std::mutex> lock(HeldLock);
  Holding = true;
  QtsOwnHandler = qInstallMessageHandler(WhileQtStarts);
}

TQtStartWatch::~TQtStartWatch() { Started(); }

void TQtStartWatch::Started() {
  std::vector<THeldMessage> held;
  {
    std::lock_guard<std::mutex> lock(HeldLock);
    if (!Holding) return;
    Holding = false;
    qInstallMessageHandler(QtsOwnHandler);
    held.swap(Held);
  }
  for (const THeldMessage& m : held) {
    QMessageLogContext context(nullptr, 0, nullptr, m.category.empty() ? nullptr : m.category.c_str());
    qt_message_output(m.type, context, m.text);
  }
}
