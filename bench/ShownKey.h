// The key a benchmark presses in the program's own window: by its role, and for a character key by
// what it types, on the layout the keyboard shows now.
#pragma once

#include "Ansi.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"

inline MButton* ShownKey(KeyRole role, const char* types = "") {
  const AnsiString ch = Ansi(types);
  Mat* m = KeyboardGroup->layouts[KeyboardGroup->current];
  for (auto& row : m->keys)
    for (MButton* k : row)
      if (k && k->role == role && (role != KeyRole::Character || AnsiString(1, k->ch) == ch)) return k;
  return nullptr;
}
