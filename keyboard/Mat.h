// One keyboard layout: a grid of keys on the keyboard frame and the cursor that names the key which
// holds the focus while the layout is shown. Every key runs EMove on release and EBlock on losing
// the focus; its click runs one of the six actions, or an extra command key's, which the window does.
//
// The flag `moving` turns the focus guard (EBlock) off while the program moves the focus itself:
//   where                        | moving
//   -----------------------------+-------------------------------------------------------------
//   building the layout          | true: hidden, guard off
//   Hide                         | true, before the first key is disabled; left true
//   Show                         | true, then false once the cursor's key has the focus
//   EMove, MoveTo                | true around its own focus move
//   EGoToText                    | true, before the editor takes the focus; left true
//   EGoToWords                   | true, before the list takes the focus (only when it does)
#pragma once

#include <functional>
#include <vector>

#include "Events.h"
#include "Grid.h"
#include "System.h"

class Group;
class MButton;
class TForm;
class TGroupBox;
class TListBox;
class TMemo;

// What a layout's keys act on: the editor they type into, the word list, the window the exit key closes.
struct KeyTargets {
  TMemo* memo;
  TListBox* words;
  TForm* form;
};

class Mat : public TObject {
 public:
  Mat(const AnsiString& name, const AnsiString& keyString, int cols, TGroupBox* frame, int layoutCount,
      int index, Group* group, const KeyTargets& targets, const ExtraKeys& extras = {});

  TMemo* const memo;
  TListBox* const words;
  TForm* const form;
  bool moving = true;
  LayoutGrid grid;  // where each key stands and where the arrows lead
  int cols;
  int rows;
  int col = 0;  // the cursor
  int row = 0;
  AnsiString title;
  std::vector<std::vector<MButton*>> keys;  // keys[row][col]; null right of lastKey
  MButton* lastKey = nullptr;              // the stretched exit key
  Group* group;
  // Runs after a character key typed and the current word was selected again: where the window moves
  // the cursor to the likeliest next key. Empty: nothing runs, and the cursor stays on the key.
  std::function<void()> typed;

  void Show();
  void Hide();

  // What the scanner asks of a layout; it reads the grid and moves the cursor through MoveTo only.
  const LayoutGrid& Grid() const { return grid; }
  int Cursor() const { return grid.FirstOfRow(row) + col; }  // the cursor's cell
  int CursorRow() const { return row; }
  // Puts the cursor on `cell` and the focus with it: how an arrow moves it, and how the scanner does.
  void MoveTo(int cell);
  // Marks row `r` as a whole or no longer: a band on the frame from the row's first key to its last,
  // and its first key read aloud as the row (ReadRow); unmarked, the band goes and the key is itself.
  void MarkRow(int r, bool marked);
  // The frame changed its size: every key takes its cell on it again, and a marked row's band follows.
  void PlaceKeys();
  // What a screen reader says for the key in `cell` on its own: its caption, or the name that says what
  // it does ("Стереть", "Раскладка Цифры").
  AnsiString Spoken(int cell) const;

  void EExit(TObject* Sender);
  void EGoToWords(TObject* Sender);
  void EGoToText(TObject* Sender);
  void ECallMenu(TObject* Sender);
  void EBackSpace(TObject* Sender);
  void EMove(TObject* Sender, WORD& Key, TShiftState Shift);
  void EBlock(TObject* Sender);
  void EPrint(TObject* Sender);
  void EEraseWord(TObject* Sender);
  void ECommand(TObject* Sender);  // an extra command key the window does: the keyboard's `command`

 private:
  TNotifyEvent ClickHandler(KeyRole role);  // the action a key of that role runs
  MButton* KeyAt(int cell) const;
  // What a screen reader hears for row `r`'s first key: while the row is marked as a whole, the row
  // ("Ряд 2: а, б, в, …"); otherwise the key itself.
  void ReadRow(int r, bool asRow);
  void MarkBand(int r);  // the band over row `r`'s keys, as they stand
  int markedRow_ = -1;   // the row MarkRow marked; -1: none
  template <class F>
  void ForEachKey(F&& f);  // column by column, top to bottom
};
