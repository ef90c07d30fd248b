// The main window as data: its settings and its controls in creation order (which is the tab order
// within each parent). Sizes are design pixels for a 120-dpi screen; texts are UTF-8 here and become
// CP1251 when the window is built.
#pragma once

#include "Peer.h"

struct ControlDescription {
  const char* name;
  TControlKind kind;
  const char* parent = nullptr;  // null: the window itself
  int left = 0, top = 0, width = 0, height = 0;
  const char* caption = "";
  bool tabStop = false;
  bool enabled = true;
  bool readOnly = false;
  bool hideSelection = true;
  bool verticalScrollBar = false;
  bool ownFont = false;  // keeps a font of its own, with the window's settings
  int itemHeight = 0;
  const char* const* lines = nullptr;  // an editor's initial lines, null-terminated
  // Handlers, by name.
  const char* onEnter = nullptr;
  const char* onKeyDown = nullptr;
  const char* onKeyUp = nullptr;
};

struct WindowDescription {
  const char* caption;
  int left, top, clientWidth, clientHeight;
  int pixelsPerInch;
  int fontHeight;  // negative: the characters' pixel height
  const char* fontName;
  int color;
  const char* onActivate;
  const ControlDescription* controls;
  int controlCount;
};

extern const WindowDescription MyDescription;
