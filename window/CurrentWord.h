// The current word: the run of letters (and hyphens) that ends at the editor's caret. Selecting it
// and listing its completions is what every change of the text ends with.
#pragma once

#include "System.h"

class TMemo;
class TListBox;

// Selects the current word of `editor` (or, with no letter before the caret, the one byte before it,
// or nothing at the very start) and fills `list` with its completions.
void SelectCurrentWord(TMemo* editor, TListBox* list);

// What the word eraser takes away before `caret` in the editor's bytes (CR LF line breaks): the word
// (the run of characters up to a blank or a line break) and the blanks after it, or, when only blanks
// stand between it and a line break, those blanks and the line break. `start` is where it begins; the
// caret itself is its end.
//   before the caret         | taken
//   -------------------------+-------------------------
//   "мама мыла"              | "мыла"
//   "мама мыла  "            | "мыла  "
//   "мама\r\n"               | "\r\n"
//   "мама\r\n  "             | "\r\n  "
//   "" (the text's start)    | nothing
int ErasedWordStart(const AnsiString& text, int caret);
// Erases that from `editor` and ends as every change does (SelectCurrentWord).
void EraseWordBefore(TMemo* editor, TListBox* list);
