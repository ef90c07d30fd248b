// The keyboard as a whole: reads the layouts file, builds one Mat per layout on the keyboard frame,
// and shows exactly one layout at a time. SwitchTo is the only way the shown layout changes or is
// shown again (which is how the editor and the word list hand the focus back). The Group owns its
// Mats; the keys themselves are the frame's children. The main window owns the Group.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Grid.h"
#include "System.h"

class Mat;
class TForm;
class TGroupBox;
class TListBox;
class TMemo;

class Group {
 public:
  // `extras`: the extra command keys every layout gets; `command` runs when one of them is clicked.
  Group(TGroupBox* frame, const std::string& path, TMemo* memo, TListBox* words, TForm* form,
        const ExtraKeys& extras = {}, std::function<void(KeyRole)> command = {});
  ~Group();
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  TGroupBox* frame;
  std::vector<Mat*> layouts;     // owned: deleted with the Group
  std::vector<AnsiString> names;
  int current = -1;              // the shown layout; -1 until one is shown
  int count = 0;
  AnsiString error;              // what was wrong with the layouts file; empty when nothing was
  AnsiString title;              // the set's own name, for the window's title; empty: none
  std::function<void(KeyRole)> command;  // what an extra command key does: the window's to say
  // Return to the letters: after a mark and then the blank typed on the figures layout (IsFiguresLayout),
  // the layout shown before it comes back, as if its switch key had been pressed.
  bool returnToLetters = false;

  // A key of the shown layout typed `ch` (Character) or erased (Erase): return to the letters, when due.
  void Typed(KeyRole role, char ch);


  void SwitchTo(int k);
  // The frame changed its size: every layout's keys take their cells on it again.
  void PlaceKeys();
  // The shown layout, null while none is (a layouts file without one); and that layout shown again, as
  // the editor and the word list hand the focus back (nothing while none is).
  Mat* Shown() const { return current < 0 ? nullptr : layouts[current]; }
  void ShowAgain() {
    if (current >= 0) SwitchTo(current);
  }
 private:
  std::vector<bool> figures_;  // by layout: IsFiguresLayout
  int cameFrom_ = 0;           // the layout shown before the current one
  bool markTyped_ = false;     // the last key typed on the figures layout was a mark
};

// The main window's keyboard, while it has one.
extern Group* KeyboardGroup;
