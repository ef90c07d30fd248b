// The texts the typing-cost tool measures: a file's bytes as UTF-8 (or code page 1251) turned into the
// program's code page 1251 bytes, and optionally folded to the reference form. Broken UTF-8 raises
// CostError, whose message names the file.
#pragma once

#include <string>

#include "System.h"

struct SourceText {
  AnsiString bytes;    // code page 1251; a character the code page lacks is already left out
  long long lost = 0;  // characters left out for that reason
};

// UTF-8 (or, with cp1251, the file's own bytes) to code page 1251. Broken UTF-8 raises CostError.
SourceText DecodeText(const std::string& raw, bool cp1251, const std::string& path);

// The reference form: lower case, each word of letters and inner hyphens followed by one space,
// everything else dropped. Needs BuildAlphabet.
AnsiString FoldText(const AnsiString& text);
