// The window as the scanner sees it: the shown layout of the keyboard, the word list and the text.
// Every move is the keyboard's own (Mat::MoveTo, by the grid's cursor rule) or one of the five keys
// pressed straight into the form's KeyDown / KeyUp (past the key map and the steady-hand filter, which
// the scanner's own switches have already passed), so the focus guard, the handlers and what a screen reader hears stay the
// arrows' and Enter's. The window owns it, with the scanner, while scanning is on.
//
// With a speech service for cues (scanning by ear) every mark says a short cue of its own, and a press
// says what it typed. With one switch every cue is said whole (the clock waits for it, and a press
// during a cue has what it typed said after it); with two, a switch pressed during a cue cuts it off,
// never what a press typed or what the echo said for it:
//   the mark               | the cue
//   -----------------------+-------------------------------------------------------------------------
//   a row                  | its first three keys, "а б в": where the row stands in the alphabet, and
//                          | under a second at the default rate (a whole row is eleven names)
//   a key                  | its name as a screen reader says it: "к", "Стереть", "Раскладка Цифры"
//   a word of the list     | the word
//   the caret in the text  | the character after it ("Пробел", "Новая строка"), or "Конец текста"
//   a press that typed     | the key's name, or the word the list put in (unless the echo said it)
// arrows' and Enter's. The window owns it, with the scanner, while scanning is on. The likeliest next
// keys it offers after a pick that typed are the dictionary's (window/Predict.h).
#pragma once

#include <string>

#include "Scanner.h"

class Group;
class Mat;
class TForm;
class TListBox;
class TMemo;
class TSpeech;

class TWindowScan : public TScanSurface {
 public:
  // `cues`: the speech service the marks' cues go to; null, none are said. `echoSaysWords`: the echo
  // says each word the list puts in, so a press there says nothing more. `cutsCues`: a step or a press
  // cuts off the cue still being said (two switches).
  TWindowScan(TForm* form, Group* keyboard, TMemo* text, TListBox* words, TSpeech* cues = nullptr,
              bool echoSaysWords = false, bool cutsCues = false);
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
  bool Speaking() const override;
  bool Guess(int i) override;

 private:
  Mat& Shown() const;  // the window scans only a keyboard with a layout
  void Tap(unsigned short key);  // a press and a release of one of the five keys, into the form
  void Unmark();
  std::string Cue(Mark mark) const;  // UTF-8
  void Say(const std::string& cue);

  TForm* form_;
  Group* keyboard_;
  TMemo* text_;
  TListBox* words_;
  Mat* marked_ = nullptr;  // the layout whose row is marked as a whole, and that row
  int markedRow_ = -1;
  TSpeech* cues_;
  bool echoSaysWords_, cutsCues_;
  bool keepSaid_ = false;  // what the last press typed is being said: the next cue goes after it
  bool typed_ = false;  // the last Select was Enter on a character key or on a word of the list
};
