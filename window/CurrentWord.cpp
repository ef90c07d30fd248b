#include "CurrentWord.h"

#include <string>

#include "Ansi.h"
#include "Alphabet.h"
#include "Completion.h"
#include "StdCtrls.h"

void SelectCurrentWord(TMemo* editor, TListBox* list) {
  // The caret, the selection's end, is where the word ends; the editor's selection is set once, at the
  // end, so that a screen reader hears of one change.
  int p = editor->SelStart() + editor->SelLength();
  int n = 0;
  const AnsiString& text = editor->Text();
  while (p > 0 && IsLetter(static_cast<unsigned char>(text[p - 1]))) {
    --p;
    ++n;
  }
  // No letter before the caret: the byte there is selected, so the erase key removes it.
  if (n == 0 && p > 0) {
    --p;
    n = 1;
  }
  editor->Select(p, n);
  ShowCompletions(editor->SelText(), list->Items());
  // A screen reader says how many words the list offers when it goes there.
  list->SetAccessibleName(Ansi("Слова: ") + std::to_string(list->Items()->Count()));
}

int ErasedWordStart(const AnsiString& text, int caret) {
  auto blank = [&](int at) { return text[at] == ' ' || text[at] == '\t'; };
  int p = caret;
  while (p > 0 && blank(p - 1)) --p;
  if (p >= 2 && text[p - 2] == '\r' && text[p - 1] == '\n') return p - 2;
  if (p >= 1 && (text[p - 1] == '\n' || text[p - 1] == '\r')) return p - 1;  // a lone break is one too
  while (p > 0 && !blank(p - 1) && text[p - 1] != '\n' && text[p - 1] != '\r') --p;
  return p;
}

void EraseWordBefore(TMemo* editor, TListBox* list) {
  const int caret = editor->SelStart() + editor->SelLength();
  const int start = ErasedWordStart(editor->Text(), caret);
  if (start == caret) return;
  // One change, so the editor's face and a screen reader hear of one.
  editor->Select(start, caret - start);
  editor->SetSelText(AnsiString());
  SelectCurrentWord(editor, list);
}
