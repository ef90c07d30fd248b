// One key of the on-screen keyboard: a push button that knows its cell, its character and, for a
// layout-switch key, the layout it calls. The keyboard frame owns it.
#pragma once

#include "StdCtrls.h"

class MButton : public TButton {
 public:
  MButton(int col, int row, int left, int top, int width, int height, char ch, TGroupBox* frame);

  char ch;         // what a character key types
  int col;         // the key's cell in its grid
  int row;
  int target = -1;  // the layout a layout-switch key calls; -1 for every other key
};
