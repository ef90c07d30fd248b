#include "X11Keyboard.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib's macros (None, KeyPress, Bool ...) clash with Qt's names: it comes last and stays in this file.
#include <X11/XKBlib.h>

bool UseDetectableAutoRepeat() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display()) return false;
  Bool supported = False;
  XkbSetDetectableAutoRepeat(x11->display(), True, &supported);
  return supported;
}
