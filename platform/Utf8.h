// UTF-8 text as the program's code page 1251 bytes, for data files saved by today's editors. The decoder
// is strict (no overlong forms, no surrogates, nothing past U+10FFFF), so "valid UTF-8" means what it
// says; the code page's own table comes from the C library's converter, never from a table of ours.
#pragma once

#include <cstddef>

// What stands at the start of `size` bytes (size >= 1): `length` 1 to 4 for a whole character,
// 0 for bytes that cannot begin one there, -1 for a valid beginning cut off by the end of the bytes.
struct Utf8Char {
  int length;
  char32_t code;  // where length > 0
};
Utf8Char DecodeUtf8(const unsigned char* bytes, std::size_t size);

// The character of a code page 1251 byte; U+FFFD for a byte the code page leaves unassigned.
char32_t Cp1251Code(unsigned char byte);
// The code page 1251 byte of a character, or -1 when the code page has none.
int Cp1251Byte(char32_t code);

inline constexpr unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
