#include "X11Keyboard.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib's macros (None, KeyPress, Bool ...) clash with Qt's names: it comes last and stays in this file.
#include <X11/XKBlib.h>

namespace {
Display* X11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}
}  // namespace

bool UseDetectableAutoRepeat() {
  Display* display = X11Display();
  if (!display) return false;
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);
  return supported;
}

int AutoRepeatDelay() {
  Display* display = X11Display();
  unsigned int delay = 0, interval = 0;
  if (!display || !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval)) return 0;
  return static_cast<int>(delay);
}
