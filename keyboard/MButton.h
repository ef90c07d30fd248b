// One key of the on-screen keyboard: a push button that knows its cell, what it does and, for a
// character key, what it types or, for a layout-switch key, the layout it calls. The keyboard frame
// owns it.
#pragma once

#include "Grid.h"
#include "StdCtrls.h"

class MButton : public TButton {
 public:
  MButton(const KeyPlace& place, char ch, TGroupBox* frame);

  KeyRole role;    // code tells keys apart by this, never by their captions
  char ch;         // what a character key types
  int col;         // the key's cell in its grid
  int row;
  int target = -1;  // the layout a layout-switch key calls; -1 for every other key
};
