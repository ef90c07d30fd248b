#include "Ansi.h"

#include "Utf8.h"

namespace {
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {  // the code page has nothing past the Basic Multilingual Plane
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}
}  // namespace

// Through the code page's table rather than a converter opened per call: the window turns a few hundred
// texts at start-up, and opening the C library's converter each time cost more than the conversions.
AnsiString Ansi(std::string_view utf8) {
  AnsiString out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t i = 0, size = utf8.size(); i < size;) {
    Utf8Char ch = DecodeUtf8(bytes + i, size - i);
    if (ch.length > 0) {
      int byte = Cp1251Byte(ch.code);
      out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
      i += static_cast<std::size_t>(ch.length);
      continue;
    }
    out.push_back('?');  // a broken sequence: one mark for its lead and the continuation bytes after it
    for (++i; i < size && (bytes[i] & 0xC0) == 0x80; ++i) {
    }
  }
  return out;
}

std::string Utf8(const AnsiString& ansi) {
  std::string out;
  out.reserve(ansi.size() * 2);
  for (char c : ansi) {
    char32_t code = Cp1251Code(static_cast<unsigned char>(c));
    if (code == U'\uFFFD')
      out.push_back('?');  // the one byte the code page leaves unassigned
    else
      AppendUtf8(out, code);
  }
  return out;
}
