#include "Scanning.h"

#include "CurrentWord.h"
#include "Forms.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "Predict.h"

TWindowScan::TWindowScan(TForm* form, Group* keyboard, TMemo* text, TListBox* words)
    : form_(form), keyboard_(keyboard), text_(text), words_(words) {}

TWindowScan::~TWindowScan() { Unmark(); }

Mat& TWindowScan::Shown() const { return *keyboard_->Shown(); }

void TWindowScan::Tap(unsigned short key) {
  form_->KeyDown(key, TShiftState{}, false);
  form_->KeyUp(key, TShiftState{}, false);
}

TScanSurface::Place TWindowScan::Where() const {
  if (form_->ActiveControl() == words_) return Place::Words;
  if (form_->ActiveControl() == text_) return Place::Text;
  return Place::Keyboard;
}

// ---- The keyboard, by the grid's cursor rule ----

void TWindowScan::TopRow() { Shown().MoveTo(Shown().Grid().FirstOfRow(0)); }

bool TWindowScan::NextRow() {
  Mat& mat = Shown();
  const LayoutGrid& grid = mat.Grid();
  const int cell = grid.FirstOfRow(mat.CursorRow());
  const int next = grid.Step(cell, Arrow::Down);
  mat.MoveTo(next);
  return next != cell && !grid.Wraps(cell, Arrow::Down);
}

void TWindowScan::RowStart() {
  Mat& mat = Shown();
  mat.MoveTo(mat.Grid().FirstOfRow(mat.CursorRow()));
}

bool TWindowScan::NextKey() {
  Mat& mat = Shown();
  const int cell = mat.Cursor();
  const int next = mat.Grid().Step(cell, Arrow::Right);
  if (next == cell || mat.Grid().Wraps(cell, Arrow::Right)) return false;
  mat.MoveTo(next);
  return true;
}

// ---- The word list and the text, by the five keys ----

bool TWindowScan::NextWord() {
  if (words_->ItemIndex() + 1 >= words_->Items()->Count()) return false;
  Tap(VK_DOWN);
  return true;
}

void TWindowScan::LeaveWords() { keyboard_->ShowAgain(); }

bool TWindowScan::NextCaret() {
  if (text_->SelStart() + text_->SelLength() >= static_cast<int>(text_->Text().size())) {
    text_->SetSelStart(0);
    SelectCurrentWord(text_, words_);
    return false;
  }
  Tap(VK_RIGHT);
  return true;
}

void TWindowScan::Select() {
  const Place where = Where();
  const MButton* key = where == Place::Keyboard && keyboard_->Shown() ? Shown().keys[Shown().CursorRow()][Shown().col] : nullptr;
  typed_ = where == Place::Words || (key && key->role == KeyRole::Character);
  Tap(VK_RETURN);
}

bool TWindowScan::Guess(int i) {
  if (!typed_ || !keyboard_->Shown() || form_->ActiveControl() == words_ || form_->ActiveControl() == text_) return false;
  const std::vector<int> cells = LikeliestCells(*keyboard_, *text_, i + 1);
  if (static_cast<int>(cells.size()) <= i) return false;
  Shown().MoveTo(cells[static_cast<std::size_t>(i)]);
  return true;
}

bool TWindowScan::Closed() const { return !form_->Visible(); }

// ---- The marks ----

void TWindowScan::Unmark() {
  if (marked_) marked_->MarkRow(markedRow_, false);
  marked_ = nullptr;
}

void TWindowScan::Show(Mark mark) {
  Unmark();
  if (mark != Mark::Row) return;
  Mat& mat = Shown();
  markedRow_ = mat.CursorRow();
  mat.MarkRow(markedRow_, true);
  marked_ = &mat;
}
