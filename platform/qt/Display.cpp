// Whether a display is there before Qt looks for one: without it Qt aborts the process and advises
// reinstalling the program, which helps nobody.
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "QtPlatform.h"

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

bool X11There() {
  if (Env("DISPLAY").empty()) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}
}  // namespace

bool CanOpenDisplay(std::string& why) {
  std::string platform = Env("QT_QPA_PLATFORM");
  platform = platform.substr(0, platform.find_first_of(":;"));
  if (!platform.empty() && platform != "xcb" && platform.rfind("wayland", 0) != 0) return true;  // offscreen, vnc, …
  if (platform == "xcb" && X11There()) return true;
  if (platform.rfind("wayland", 0) == 0 && WaylandThere()) return true;
  if (platform.empty() && (X11There() || WaylandThere())) return true;
  if (platform.rfind("wayland", 0) == 0)
    why = "no Wayland display (WAYLAND_DISPLAY=" + Env("WAYLAND_DISPLAY") + ")";
  else if (Env("DISPLAY").empty())
    why = "no display: DISPLAY is not set; start the program in a desktop session";
  else
    why = "cannot open the display " + Env("DISPLAY");
  return false;
}
