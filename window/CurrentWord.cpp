#include "CurrentWord.h"

#include <string>

#include "Ansi.h"
#include "Alphabet.h"
#include "Completion.h"
#include "StdCtrls.h"

void SelectCurrentWord(TMemo* editor, TListBox* list) {
  int start = editor->SelStart();
  int length = editor->SelLength();
  editor->SetSelLength(0);
  int p = start + length;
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
  editor->SetSelStart(p);
  editor->SetSelLength(n);
  ShowCompletions(editor->SelText(), list->Items());
  // A screen reader says how many words the list offers when it goes there.
  list->SetAccessibleName(Ansi("Слова: ") + std::to_string(list->Items()->Count()));
}
