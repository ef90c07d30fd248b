// The layouts the typing-cost tool's tests count on: the shipped key line, and a two-layout file of it.
#pragma once

#include <string>

#include "Ansi.h"
#include "KeyLine.h"

inline const char* const kExampleKeys = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя- ";

// A two-layout file like the shipped one, with `keys` (UTF-8) in lower case and in capitals.
inline std::string TwoLayouts(const std::string& keys, int cols = 11) {
  return KeyLineFile(KeyLine{Ansi(keys), cols});
}
