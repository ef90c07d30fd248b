// Basic types shared by every room: byte strings in code page 1251, key codes and shift states.
// Text is one byte per character everywhere above the Qt backend; conversion happens only there.
#pragma once

#include <cstdint>
#include <string>

using AnsiString = std::string;  // bytes in code page 1251, line breaks CR LF
using WORD = std::uint16_t;

// The classic virtual-key numbers the program speaks in.
enum : WORD {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_UNKNOWN = 0xFF,  // a key with no code of its own: nothing reads it as anything
};

// Modifier keys held during a key event.
struct TShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  bool Empty() const { return !shift && !ctrl && !alt; }
};
