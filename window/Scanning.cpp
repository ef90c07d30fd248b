#include "Scanning.h"

#include "CurrentWord.h"
#include "Forms.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"

TWindowScan::TWindowScan(TForm* form, Group* keyboard, TMemo* text, TListBox* words)
    : form_(form), keyboard_(keyboard), text_(text), words_(words) {}

TWindowScan::~TWindowScan() { Unmark(); }

Mat* TWindowScan::Shown() const { return keyboard_->layouts[keyboard_->current]; }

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

void TWindowScan::TopRow() { Shown()->MoveTo(0); }

bool TWindowScan::NextRow() {
  Mat* mat = Shown();
  const int cell = mat->row * mat->cols;
  const int next = mat->grid.Step(cell, Arrow::Down);
  mat->MoveTo(next);
  return next != cell && !mat->grid.Wraps(cell, Arrow::Down);
}

void TWindowScan::RowStart() { Shown()->MoveTo(Shown()->row * Shown()->cols); }

bool TWindowScan::NextKey() {
  Mat* mat = Shown();
  const int cell = mat->row * mat->cols + mat->col;
  const int next = mat->grid.Step(cell, Arrow::Right);
  if (next == cell || mat->grid.Wraps(cell, Arrow::Right)) return false;
  mat->MoveTo(next);
  return true;
}

// ---- The word list and the text, by the five keys ----

bool TWindowScan::NextWord() {
  if (words_->ItemIndex() + 1 >= words_->Items()->Count()) return false;
  Tap(VK_DOWN);
  return true;
}

void TWindowScan::LeaveWords() { keyboard_->SwitchTo(keyboard_->current); }

bool TWindowScan::NextCaret() {
  if (text_->SelStart() + text_->SelLength() >= static_cast<int>(text_->Text().size())) {
    text_->SetSelStart(0);
    SelectCurrentWord(text_, words_);
    return false;
  }
  Tap(VK_RIGHT);
  return true;
}

void TWindowScan::Select() { Tap(VK_RETURN); }

bool TWindowScan::Closed() const { return !form_->Visible(); }

// ---- The marks ----

void TWindowScan::Unmark() {
  if (marked_) marked_->ReadRow(markedRow_, false);
  marked_ = nullptr;
  keyboard_->frame->SetBand(0, 0, 0, 0);
}

void TWindowScan::Show(Mark mark) {
  Unmark();
  if (mark != Mark::Row) return;
  Mat* mat = Shown();
  const int r = mat->row;
  MButton* first = mat->keys[r][0];
  MButton* last = first;
  for (MButton* key : mat->keys[r])
    if (key) last = key;
  keyboard_->frame->SetBand(first->Left(), first->Top(), last->Left() + last->Width() - first->Left(),
                            first->Height());
  mat->ReadRow(r, true);
  marked_ = mat;
  markedRow_ = r;
}
