/*
 * Carries out the scanner's steps on the window and tells it through bool results whether there
 * was a further place to go. Keyboard steps move the shown layout's cursor directly, while steps
 * forward in the list and the text, and every pick, go through Tap as key presses. Show replaces
 * the row mark and speaks the cue. Select leaves two notes for later calls: typed_, which lets
 * Guess offer keys, and keepSaid_, which spares its speech from the next cue.
 */
#include "Scanning.h"

#include <algorithm>

#include "Ansi.h"
#include "CurrentWord.h"
#include "Forms.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "Speech.h"
#include "SpokenText.h"
#include "Predict.h"

namespace {
// How many keys of a row its cue names.
constexpr int kRowCueKeys = 3;
}  // namespace

TWindowScan::TWindowScan(TForm* form, Group* keyboard, TMemo* text, TListBox* words, TSpeech* cues,
                         bool echoSaysWords, bool cutsCues)
    : form_(form),
      keyboard_(keyboard),
      text_(text),
      words_(words),
      cues_(cues),
      echoSaysWords_(echoSaysWords),
      cutsCues_(cutsCues) {}

// The marked layout must still exist here, as Unmark calls into it.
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
  // Moves even when the step wraps, so a false result can come with the cursor already in another
  // row.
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
  // Checked before the move, unlike in NextRow: at the row's end the cursor stays on the last key.
  if (next == cell || mat.Grid().Wraps(cell, Arrow::Right)) return false;
  mat.MoveTo(next);
  return true;
}

// ---- The word list and the text, by the five keys ----

bool TWindowScan::NextWord() {
  // With 5 words, item 4 is the last: 4 + 1 >= 5, so nothing is pressed. An empty list with index
  // -1 ends here too.
  if (words_->ItemIndex() + 1 >= words_->Items()->Count()) return false;
  Tap(VK_DOWN);
  return true;
}

void TWindowScan::LeaveWords() { keyboard_->ShowAgain(); }

bool TWindowScan::NextCaret() {
  // The end of the selection counts as the caret. At the text's end it goes back to 0, and false
  // tells the scanner that this pass is over.
  if (text_->SelStart() + text_->SelLength() >= static_cast<int>(text_->Text().size())) {
    text_->SetSelStart(0);
    SelectCurrentWord(text_, words_);
    return false;
  }
  Tap(VK_RIGHT);
  return true;
}

void TWindowScan::Select() {
  const Place place = Where();
  // Read before Enter is pressed, since the press may change the layout, the cursor or the focus.
  const MButton* pressed =
      place == Place::Keyboard && keyboard_->Shown() ? Shown().keys[Shown().CursorRow()][Shown().col] : nullptr;
  typed_ = place == Place::Words || (pressed && pressed->role == KeyRole::Character);
  if (!cues_) {
    Tap(VK_RETURN);
    return;
  }
  const std::string key = place == Place::Keyboard ? Cue(Mark::Key) : std::string();
  const std::size_t before = text_->Text().size();
  if (cutsCues_ && cues_->Speaking()) cues_->Stop();  // the press answers the cue
  Tap(VK_RETURN);
  // Growth of the text is the sign that something was typed: 10 bytes becoming 11 is spoken, while
  // a press that erases or leaves the text as it was isn't.
  if (Closed() || text_->Text().size() <= before) return;
  keepSaid_ = true;
  if (place == Place::Words && echoSaysWords_) return;  // the echo has said it
  const int caret = text_->SelStart() + text_->SelLength();
  const std::string typed = place == Place::Words ? SpokenWord(text_->Text(), caret) : key;
  if (!typed.empty()) cues_->Say(typed);
}

bool TWindowScan::Guess(int i) {
  if (!typed_ || !keyboard_->Shown() || form_->ActiveControl() == words_ || form_->ActiveControl() == text_) return false;
  // Asking for i + 1 cells makes the list just long enough to hold number i; a shorter list means
  // there is no such guess.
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
  if (cues_) Say(Cue(mark));
  if (mark != Mark::Row) return;
  Mat& mat = Shown();
  markedRow_ = mat.CursorRow();
  mat.MarkRow(markedRow_, true);
  marked_ = &mat;
}

// ---- The cues ----

std::string TWindowScan::Cue(Mark mark) const {
  switch (mark) {
    case Mark::Row: {
      const Mat& mat = Shown();
      const LayoutGrid& grid = mat.Grid();
      const int first = grid.FirstOfRow(mat.CursorRow());
      // A short row is named whole: first 20 and last 21 give min(21, 22) = 21, so two keys.
      const int last = std::min(grid.LastOfRow(mat.CursorRow()), first + kRowCueKeys - 1);
      AnsiString cue;
      for (int cell = first; cell <= last; ++cell) cue += (cell == first ? "" : " ") + mat.Spoken(cell);
      return Utf8(cue);
    }
    case Mark::Key: return Utf8(Shown().Spoken(Shown().Cursor()));
    case Mark::Focus: break;
  }
  if (Where() == Place::Words) {
    const int item = words_->ItemIndex();
    return item >= 0 && item < words_->Items()->Count() ? Utf8(words_->Items()->Get(item)) : std::string();
  }
  if (Where() != Place::Text) return {};
  const AnsiString& text = text_->Text();
  const std::size_t caret = text_->SelStart() + text_->SelLength();
  if (caret >= text.size()) return "Конец текста";
  switch (text[caret]) {
    case ' ': return "Пробел";
    case '\r':
    case '\n': return "Новая строка";
    case '-': return "Дефис";
    default: return Utf8(text.substr(caret, 1));
  }
}

void TWindowScan::Say(const std::string& cue) {
  // keepSaid_ protects the speech of the last press from one cue; it is cleared below even when
  // this cue is empty.
  if (cutsCues_ && !keepSaid_ && cues_->Speaking()) cues_->Stop();
  keepSaid_ = false;
  if (!cue.empty()) cues_->Say(cue);
}

bool TWindowScan::Speaking() const { return cues_ && cues_->Speaking(); }
