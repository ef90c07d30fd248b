// The texts the typing-cost tool measures: read from files as UTF-8 (or code page 1251), turned into the
// program's code page 1251 bytes, and optionally folded to the reference form. A file that cannot be
// used raises CostError, whose message names the file.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "System.h"

// A reason to stop, with the process's exit code: 2 for a wrong command line, 1 for a file.
class CostError : public std::runtime_error {
 public:
  CostError(const std::string& message, int exitCode) : std::runtime_error(message), exitCode(exitCode) {}
  int exitCode;
};

struct SourceText {
  AnsiString bytes;    // code page 1251; a character the code page lacks is already left out
  long long lost = 0;  // characters left out for that reason
};

// Reads a whole file; a missing or unreadable file raises CostError.
std::string ReadWholeFile(const std::string& path);

// UTF-8 (or, with cp1251, the file's own bytes) to code page 1251. Broken UTF-8 raises CostError.
SourceText DecodeText(const std::string& raw, bool cp1251, const std::string& path);

// The reference form: lower case, each word of letters and inner hyphens followed by one space,
// everything else dropped. Needs BuildAlphabet.
AnsiString FoldText(const AnsiString& text);
