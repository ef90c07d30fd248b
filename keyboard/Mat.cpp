/*
 * Runs one layout's keys: the constructor makes a button for each grid cell and binds its
 * handlers, and from then on `row` and `col` hold the cursor, to which Show and MoveTo bring the
 * focus. Typing works through the memo's selection: a key rewrites the selected text, the current
 * word is selected again, and the Group is told of the character or erasure, which may switch
 * layouts. The handlers share `moving`: while it is false, EBlock pulls the focus back to the key
 * that lost it.
 */
#include "Mat.h"

#include <string>

#include "Ansi.h"
#include "CurrentWord.h"
#include "Forms.h"
#include "Group.h"
#include "MButton.h"
#include "StdCtrls.h"

namespace {
// What a screen reader says for a key: its caption, unless the caption does not read aloud or does not
// say what the key does.
AnsiString SpokenName(const MButton* key, const Group* group) {
  if (key->role == KeyRole::Switch) return Ansi("Раскладка ") + group->names[key->target];
  if (key->role == KeyRole::Erase) return Ansi("Стереть");
  if (key->role == KeyRole::Character && key->ch == '-') return Ansi("Дефис");
  return key->Caption();
}

// Where the key stands, so that the grid can be learnt by ear, and in which layout: a capital and a small
// letter sound alike, and after a switch this is how the new layout is heard.
AnsiString SpokenPlace(const MButton* key, const AnsiString& layout) {
  return layout + Ansi(": ряд ") + std::to_string(key->row + 1) + Ansi(", столбец ") + std::to_string(key->col + 1);
}
}  // namespace

Mat::Mat(const AnsiString& name, const AnsiString& keyString, int cols, TGroupBox* frame, int layoutCount,
         int index, Group* group, const KeyTargets& targets, const ExtraKeys& extras)
    : memo(targets.memo),
      words(targets.words),
      form(targets.form),
      grid(static_cast<int>(keyString.size()), cols, layoutCount, index, frame->Width(), frame->Height(), extras),
      cols(cols),
      rows(grid.Rows()),
      group(group) {
  int length = static_cast<int>(keyString.size());
  title = Ansi("Клавиатура: ") + name;
  // Cells past the end of a short last row stay null, which is why ForEachKey tests each one.
  keys.assign(rows, std::vector<MButton*>(cols, nullptr));
  for (int i = 0; i < grid.Total(); ++i) {
    // With a string of 30 bytes, cells 0 to 29 get its characters and later cells a zero; what a
    // key does comes from its role, not from `ch`.
    auto* key = new MButton(grid.Place(i), i < length ? keyString[i] : '\0', frame);
    keys[key->row][key->col] = key;
    if (i == grid.Total() - 1) lastKey = key;
    key->OnKeyUp = Bind(this, &Mat::EMove);
    key->OnClick = ClickHandler(key->role);
    key->OnExit = Bind(this, &Mat::EBlock);
    if (key->role == KeyRole::Switch) key->SetCaption(group->names[key->target]);
    // An accessible name is set only where it differs from the caption, so the switch key's
    // caption has to be in place first.
    if (AnsiString spoken = SpokenName(key, group); spoken != key->Caption()) key->SetAccessibleName(spoken);
    key->SetAccessibleDescription(SpokenPlace(key, name));
  }
}

TNotifyEvent Mat::ClickHandler(KeyRole role) {
  switch (role) {
    case KeyRole::Character: return Bind(this, &Mat::EPrint);
    case KeyRole::Switch: return Bind(this, &Mat::ECallMenu);
    case KeyRole::Erase: return Bind(this, &Mat::EBackSpace);
    case KeyRole::Text: return Bind(this, &Mat::EGoToText);
    case KeyRole::Words: return Bind(this, &Mat::EGoToWords);
    case KeyRole::Exit: return Bind(this, &Mat::EExit);
    case KeyRole::EraseWord: return Bind(this, &Mat::EEraseWord);
    case KeyRole::Speak:
    case KeyRole::New:
    case KeyRole::Send: return Bind(this, &Mat::ECommand);
  }
  // Reached only by a role that has no case above.
  return Bind(this, &Mat::EPrint);
}

template <class F>
void Mat::ForEachKey(F&& f) {
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      if (keys[r][c]) f(keys[r][c]);
}

void Mat::Show() {
  moving = true;
  {
    // A layout shown again over itself (back from the word list) changes nothing on the screen.
    bool hidden = false;
    ForEachKey([&hidden](MButton* key) { hidden = hidden || !key->Visible(); });
    TShowTogether together(keys[row][col]->Parent(), hidden);
    ForEachKey([](MButton* key) {
      key->SetEnabled(true);
      key->SetVisible(true);
    });
  }
  // The focus comes last, once the keys are enabled and visible, and the guard goes back on only
  // after the cursor's key has it.
  keys[row][col]->SetFocus();
  moving = false;
}

void Mat::Hide() {
  moving = true;  // the focused switch key is about to be disabled: its guard must stay quiet
  ForEachKey([](MButton* key) {
    key->SetEnabled(false);
    key->SetVisible(false);
  });
}

// ---- Navigation and the focus guard ----

void Mat::EMove(TObject* Sender, WORD& Key, TShiftState Shift) {
  // The Windows arrow codes run left, up, right, down from 37, so up (38) gives 1; Arrow must keep
  // that order. A code below VK_LEFT gives a negative number and is dropped with the others.
  int k = Key - VK_LEFT;
  if (k < 0 || k >= kArrowCount) return;
  MoveTo(grid.Step(Cursor(), static_cast<Arrow>(k)));
}

MButton* Mat::KeyAt(int cell) const {
  const KeyPlace at = grid.Place(cell);
  return keys[at.row][at.col];
}

void Mat::MoveTo(int cell) {
  const KeyPlace to = grid.Place(cell);
  row = to.row;
  col = to.col;
  // Without this the key being left would take the focus straight back in EBlock.
  moving = true;
  keys[row][col]->SetFocus();
  moving = false;
}

// ---- The scanner's row mark ----

void Mat::MarkRow(int r, bool marked) {
  TGroupBox* frame = group->frame;
  if (!marked) {
    // Forgotten here so that a later PlaceKeys does not draw the band again.
    markedRow_ = -1;
    ReadRow(r, false);
    frame->SetBand(0, 0, 0, 0);
    return;
  }
  markedRow_ = r;
  MarkBand(r);
  ReadRow(r, true);
}

void Mat::MarkBand(int r) {
  const MButton* first = KeyAt(grid.FirstOfRow(r));
  const MButton* last = KeyAt(grid.LastOfRow(r));
  // The width runs from the first key's left edge to the last one's right edge: keys at 10 and
  // 210, the last 40 wide, give 210 + 40 - 10 = 240.
  group->frame->SetBand(first->Left(), first->Top(), last->Left() + last->Width() - first->Left(), first->Height());
}

void Mat::PlaceKeys() {
  TGroupBox* frame = group->frame;
  // KeyAt looks keys up through the new grid, so OnFrame must keep each cell's row and column and
  // change only the bounds.
  grid = grid.OnFrame(frame->Width(), frame->Height());
  for (int cell = 0; cell < grid.Total(); ++cell) {
    const KeyPlace at = grid.Place(cell);
    KeyAt(cell)->SetBounds(at.left, at.top, at.width, at.height);
  }
  // Done after the loop, since the band is measured from the keys' new bounds.
  if (markedRow_ >= 0) MarkBand(markedRow_);
}

AnsiString Mat::Spoken(int cell) const { return SpokenName(KeyAt(cell), group); }

void Mat::ReadRow(int r, bool asRow) {
  const int firstCell = grid.FirstOfRow(r);
  MButton* first = KeyAt(firstCell);
  if (!asRow) {
    AnsiString spoken = SpokenName(first, group);
    // Replaces the row reading; an empty name is given where the caption already says enough.
    first->SetAccessibleName(spoken != first->Caption() ? spoken : AnsiString());
    return;
  }
  AnsiString reading = Ansi("Ряд ") + std::to_string(r + 1) + ":";
  for (int cell = firstCell; cell <= grid.LastOfRow(r); ++cell)
    reading += (cell == firstCell ? " " : ", ") + SpokenName(KeyAt(cell), group);
  first->SetAccessibleName(reading);
}

void Mat::EBlock(TObject* Sender) {
  if (!moving) static_cast<MButton*>(Sender)->SetFocus();
}

// ---- Key actions ----

void Mat::EPrint(TObject* Sender) {
  AnsiString s = memo->SelText();
  s += static_cast<MButton*>(Sender)->ch;
  // The new text replaces the whole selection: with "ко" selected, the key "т" puts "кот" in its
  // place. With nothing selected, the character goes in alone.
  memo->SetSelText(s);
  SelectCurrentWord(memo, words);
  group->Typed(KeyRole::Character, static_cast<MButton*>(Sender)->ch);
  // Typed may have switched the layout by now, so this can run while another Mat is shown and this
  // one is hidden.
  if (typed) typed();
}

void Mat::EBackSpace(TObject* Sender) {
  AnsiString s = memo->SelText();
  // One byte is one character here, so "кот" becomes "ко"; the test is needed because pop_back on
  // an empty string is undefined.
  if (!s.empty()) s.pop_back();
  memo->SetSelText(s);
  SelectCurrentWord(memo, words);
  group->Typed(KeyRole::Erase, '\0');
}

void Mat::EEraseWord(TObject* Sender) { EraseWordBefore(memo, words); }

void Mat::ECallMenu(TObject* Sender) {
  int t = static_cast<MButton*>(Sender)->target;
  if (t == -1) return;
  group->SwitchTo(t);
}

void Mat::EGoToText(TObject* Sender) {
  // Set before the focus moves, or EBlock would pull it back to the key. It stays set until Show
  // or MoveTo brings the focus to a key again.
  moving = true;
  memo->SetFocus();
}

void Mat::EGoToWords(TObject* Sender) {
  // With no words to choose from, the focus stays on the keyboard and the guard stays on.
  if (words->Items()->Count() == 0) return;
  moving = true;
  words->SetFocus();
}

void Mat::EExit(TObject* Sender) { form->Close(); }

void Mat::ECommand(TObject* Sender) {
  // The Group's `command` may be left empty, and calling an empty std::function throws.
  if (group->command) group->command(static_cast<MButton*>(Sender)->role);
}
