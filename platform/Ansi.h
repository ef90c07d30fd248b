// Program texts are written in the sources as UTF-8 and turned into code page 1251 bytes once, by the
// code page's table (Utf8.h). Characters the code page lacks, and broken sequences, become '?'.
#pragma once

#include <string_view>

#include "System.h"

AnsiString Ansi(std::string_view utf8);
std::string Utf8(const AnsiString& ansi);  // for messages and test output
