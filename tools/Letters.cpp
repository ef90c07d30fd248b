/*
 * Works on single-byte text one byte at a time, so a change of case keeps a word's length and the
 * places of its letters.
 */
#include "Letters.h"

#include "Alphabet.h"

namespace {
// Where char is signed, bytes above 127 are negative; the alphabet needs them as 128 to 255.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
}  // namespace

std::size_t LetterRunLength(const AnsiString& text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsLetter(Byte(text[end]))) ++end;
  return end - from;
}

AnsiString UpperCase(AnsiString text) {
  for (char& c : text) c = static_cast<char>(ToUpper(Byte(c)));
  return text;
}

AnsiString LowerCase(AnsiString text) {
  for (char& c : text) c = static_cast<char>(ToLower(Byte(c)));
  return text;
}

// Both strings must hold at least n bytes.
bool SameLetters(const AnsiString& a, const AnsiString& b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (ToLower(Byte(a[k])) != ToLower(Byte(b[k]))) return false;
  return true;
}
