// The system's UTF-16 and the program's UTF-8 paths and messages, for the wide (W) functions only: the
// system's ANSI code page never decides what a file name means.
#pragma once

#include <string>

std::wstring WideOf(const std::string& utf8);
std::string Utf8Of(const std::wstring& wide);

// What went wrong, in the system's words (UTF-8, without the line end it ends with): GetLastError's
// code as FormatMessageW says it, or "error N" where the system has no words for it.
std::string SystemMessage(unsigned long code);
