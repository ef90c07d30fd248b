// The keyboard as a whole: reads the layouts file, builds one Mat per layout on the keyboard frame,
// and shows exactly one layout at a time. SwitchTo is the only way the shown layout changes or is
// shown again (which is how the editor and the word list hand the focus back).
#pragma once

#include <string>
#include <vector>

#include "System.h"

class Mat;
class TForm;
class TGroupBox;
class TListBox;
class TMemo;

class Group {
 public:
  Group(TGroupBox* frame, const std::string& path, TMemo* memo, TListBox* words, TForm* form);

  TGroupBox* frame;
  std::vector<Mat*> layouts;     // never released: they live as long as the program
  std::vector<AnsiString> names;
  int current = -1;              // the shown layout; -1 until one is shown
  int count = 0;
  AnsiString error;              // what was wrong with the layouts file; empty when nothing was

  void SwitchTo(int k);
};

extern Group* KeyboardGroup;
