#include "Mat.h"

#include <string>

#include "Ansi.h"
#include "CurrentWord.h"
#include "Forms.h"
#include "Group.h"
#include "LayoutFile.h"
#include "MButton.h"

namespace {
// Steps of the cursor, indexed by the arrow's key code minus VK_LEFT: Left, Up, Right, Down.
const int kColumnStep[4] = {-1, 0, 1, 0};
const int kRowStep[4] = {0, -1, 0, 1};

// What a screen reader says for a key: its caption, unless the caption does not read aloud or does not
// say what the key does.
AnsiString SpokenName(const MButton* key, const Group* group) {
  if (key->target >= 0) return Ansi("Раскладка ") + group->names[key->target];
  if (key->Caption() == "<-") return Ansi("Стереть");
  if (key->Caption() == "-") return Ansi("Дефис");
  return key->Caption();
}

// Where the key stands, so that the grid can be learnt by ear, and in which layout: a capital and a small
// letter sound alike, and after a switch this is how the new layout is heard.
AnsiString SpokenPlace(const MButton* key, const AnsiString& layout) {
  return layout + Ansi(": ряд ") + std::to_string(key->row + 1) + Ansi(", столбец ") + std::to_string(key->col + 1);
}
}  // namespace

Mat::Mat(const AnsiString& name, const AnsiString& keyString, int cols, TGroupBox* frame, int layoutCount,
         int index, Group* group)
    : cols(cols), group(group) {
  int length = static_cast<int>(keyString.size());
  int total = length + layoutCount + 3;
  rows = LayoutRows(cols, length, layoutCount);
  title = Ansi("Клавиатура: ") + name;
  keys.assign(rows, std::vector<MButton*>(cols, nullptr));
  int w = KeyWidth(frame->Width(), cols);
  int h = KeyHeight(frame->Height(), rows);
  static const char* const kCommands[4] = {"<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"};
  const TNotifyEvent commandHandlers[4] = {Bind(this, &Mat::EBackSpace), Bind(this, &Mat::EGoToText),
                                           Bind(this, &Mat::EGoToWords), Bind(this, &Mat::EExit)};
  for (int i = 0; i < total; ++i) {
    int c = i % cols;
    int r = i / cols;
    auto* key = new MButton(c, r, w * c + 10, h * r + 17, w, h, i < length ? keyString[i] : '\0', frame);
    keys[r][c] = key;
    if (i == total - 1) {
      key->SetWidth((cols - c) * w);  // reaches the right edge of the grid
      lastKey = key;
    }
    key->OnKeyUp = Bind(this, &Mat::EMove);
    key->OnClick = Bind(this, &Mat::EPrint);
    key->OnExit = Bind(this, &Mat::EBlock);
    if (i >= length && i < length + layoutCount - 1) {
      int j = i - length;
      key->target = j >= index ? j + 1 : j;
      key->OnClick = Bind(this, &Mat::ECallMenu);
      key->SetCaption(group->names[key->target]);
    }
    if (i >= length + layoutCount - 1) {
      int d = i - (length + layoutCount - 1);
      key->SetCaption(Ansi(kCommands[d]));
      key->OnClick = commandHandlers[d];
    }
    if (AnsiString spoken = SpokenName(key, group); spoken != key->Caption()) key->SetAccessibleName(spoken);
    key->SetAccessibleDescription(SpokenPlace(key, name));
  }
}

template <class F>
void Mat::ForEachKey(F&& f) {
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      if (keys[r][c]) f(keys[r][c]);
}

void Mat::Show() {
  moving = true;
  ForEachKey([](MButton* key) {
    key->SetEnabled(true);
    key->SetVisible(true);
  });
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
  int k = Key - VK_LEFT;
  if (k < 0 || k > 3) return;
  if (keys[row][col] == lastKey && Key == VK_RIGHT) {
    col = 0;  // from the last key, Right goes to the start of the last row
  } else {
    col = (col + kColumnStep[k] + cols) % cols;
    row = (row + kRowStep[k] + rows) % rows;
    if (!keys[row][col]) {  // the cells right of the last key belong to it
      row = lastKey->row;
      col = lastKey->col;
    }
  }
  moving = true;
  keys[row][col]->SetFocus();
  moving = false;
}

void Mat::EBlock(TObject* Sender) {
  if (!moving) static_cast<MButton*>(Sender)->SetFocus();
}

// ---- Key actions ----

void Mat::EPrint(TObject* Sender) {
  AnsiString s = memo->SelText();
  s += static_cast<MButton*>(Sender)->ch;
  memo->SetSelText(s);
  SelectCurrentWord(memo, words);
}

void Mat::EBackSpace(TObject* Sender) {
  AnsiString s = memo->SelText();
  if (!s.empty()) s.pop_back();
  memo->SetSelText(s);
  SelectCurrentWord(memo, words);
}

void Mat::ECallMenu(TObject* Sender) {
  int t = static_cast<MButton*>(Sender)->target;
  if (t == -1) return;
  group->SwitchTo(t);
}

void Mat::EGoToText(TObject* Sender) {
  moving = true;
  memo->SetFocus();
}

void Mat::EGoToWords(TObject* Sender) {
  if (words->Items()->Count() == 0) return;
  moving = true;
  words->SetFocus();
}

void Mat::EExit(TObject* Sender) { form->Close(); }
