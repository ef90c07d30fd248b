// The typing-cost tool's view of a word's letters (code page 1251; needs BuildAlphabet): where a run of
// letters ends, a word in capitals or in lower case, two runs alike but for case. Written once here, so
// the counts, the report and the searches cut and case words alike.
#pragma once

#include <cstddef>

#include "System.h"

// How many letters (the hyphen among them) stand in `text` from `from` on.
std::size_t LetterRunLength(const AnsiString& text, std::size_t from = 0);

AnsiString UpperCase(AnsiString text);
AnsiString LowerCase(AnsiString text);

// The first n bytes of a and b are the same letters, case aside.
bool SameLetters(const AnsiString& a, const AnsiString& b, std::size_t n);
