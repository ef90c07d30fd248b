// What the program says of the text: the sentence at the caret and the word just ended, taken from the
// editor's bytes (code page 1251, CR LF line breaks) and given as UTF-8 for the speech service. Pure
// functions of the text and the caret; the echo and a key that speaks call them.
//
//   the caret stands                         | the sentence said
//   -----------------------------------------+----------------------------------------------------
//   after an end mark (. ! ? …), spaces after | the sentence that mark ends
//   inside a sentence                        | all of it, back to the last end mark or line break
//                                            | before the caret, on to the next one after it
//   on a line that has no sentence yet       | the one before it, across the line break
//   (no end mark at all)                     | (the whole line)
#pragma once

#include <string>

#include "System.h"

// A byte that ends a sentence: . ! ? and the code page's … (0x85).
bool EndsSentence(unsigned char byte);
// A byte that ends a word: white space, a line break, punctuation; not the hyphen inside "кто-то".
bool EndsWord(unsigned char byte);

// The sentence the caret is in or has just ended, without the spaces around it; empty for none.
std::string SpokenSentence(const AnsiString& text, int caret);
// The word that ends at the caret or just before the marks and spaces that follow it; empty for none.
std::string SpokenWord(const AnsiString& text, int caret);
