// The window as the scanner sees it: the shown layout of the keyboard, the word list and the text.
// Every move is the keyboard's own (Mat::MoveTo, by the grid's cursor rule) or one of the five keys
// pressed straight into the form's KeyDown / KeyUp (past the key map and the steady-hand filter, which
// the scanner's own switches have already passed), so the focus guard, the handlers and what a screen reader hears stay the
// arrows' and Enter's. The window owns it, with the scanner, while scanning is on. The likeliest next
// keys it offers after a pick that typed are the dictionary's (window/Predict.h).
#pragma once

#include "Scanner.h"

class Group;
class Mat;
class TForm;
class TListBox;
class TMemo;

class TWindowScan : public TScanSurface {
 public:
  TWindowScan(TForm* form, Group* keyboard, TMemo* text, TListBox* words);
  ~TWindowScan() override;

  Place Where() const override;
  void TopRow() override;
  bool NextRow() override;
  void RowStart() override;
  bool NextKey() override;
  bool NextWord() override;
  void LeaveWords() override;
  bool NextCaret() override;
  void Select() override;
  bool Closed() const override;
  void Show(Mark mark) override;
  bool Guess(int i) override;

 private:
  Mat& Shown() const;  // the window scans only a keyboard with a layout
  void Tap(unsigned short key);  // a press and a release of one of the five keys, into the form
  void Unmark();

  TForm* form_;
  Group* keyboard_;
  TMemo* text_;
  TListBox* words_;
  Mat* marked_ = nullptr;  // the layout whose row is marked as a whole, and that row
  int markedRow_ = -1;
  bool typed_ = false;  // the last Select was Enter on a character key or on a word of the list
};
