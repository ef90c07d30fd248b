/*
 * Converts text one unit at a time between 1251 bytes and UTF-16; EditorFace then swaps marks in
 * for unpaired CRs and LFs, so lengths match throughout.
 */
#include "CodePage16.h"

#include "Utf8.h"

std::wstring Wide1251(const AnsiString& text) {
  std::wstring wide(text.size(), L'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    wide[i] = static_cast<wchar_t>(Cp1251Code(static_cast<unsigned char>(text[i])));
  return wide;
}

AnsiString Ansi1251(const std::wstring& text) {
  AnsiString bytes(text.size(), '?');
  for (std::size_t i = 0; i < text.size(); ++i)
    if (int b = Cp1251Byte(static_cast<char32_t>(text[i])); b >= 0) bytes[i] = static_cast<char>(b);
  return bytes;
}

std::wstring EditorFace(const AnsiString& bytes) {
  std::wstring face = Wide1251(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // In "\r\n\n" the first two bytes are a pair and stay; the last LF has no CR before it and
    // becomes kLoneLf.
    bool pairStart = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    bool pairEnd = bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r';
    if (bytes[i] == '\r' && !pairStart) face[i] = kLoneCr;
    if (bytes[i] == '\n' && !pairEnd) face[i] = kLoneLf;
  }
  return face;
}
