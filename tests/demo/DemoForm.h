// A small form for trying the component library: a frame of three buttons, a read-only editor, a
// list and a label. Every event it receives is written to `log`, so tests can check their order.
// Not part of the program.
#pragma once

#include <string>
#include <vector>

#include "Forms.h"

class TDemoForm : public TForm {
 public:
  TDemoForm();

  TGroupBox* Box;
  TButton* Buttons[3];
  TMemo* Memo;
  TListBox* List;
  TLabel* Status;

  std::vector<std::string> log;  // "enter Один", "exit Один", "click Два", "keydown Memo 13", ...
  bool echo = false;             // also print each entry to standard output

 private:
  void Note(TObject* sender, const std::string& what);
  std::string NameOf(TObject* sender) const;
  void ButtonClick(TObject* Sender);
  void AnyEnter(TObject* Sender);
  void AnyExit(TObject* Sender);
  void AnyKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void AnyKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
};
