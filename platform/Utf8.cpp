#include "Utf8.h"

#include <algorithm>
#include <array>
#include <utility>

#include "CodePageTable.h"

namespace {
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The allowed range of the second byte after a lead byte; the others are any continuation byte.
struct Lead {
  int length;
  unsigned char low, high;
};
Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};  // shorter forms are overlong
  if (b == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};  // nothing past U+10FFFF
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

using CodeByte = std::pair<char32_t, unsigned char>;

const std::array<char32_t, 256>& Codes() {
  static const std::array<char32_t, 256> codes = BuildCp1251Codes();
  return codes;
}

// The code page's upper half, sorted by character; a byte the code page leaves unassigned is left out.
struct UpperHalf {
  std::array<CodeByte, 128> pairs{};
  int count = 0;
};

UpperHalf BuildUpperHalf() {
  UpperHalf table;
  for (int b = 0x80; b < 0x100; ++b)
    if (Codes()[static_cast<std::size_t>(b)] != U'\uFFFD')
      table.pairs[static_cast<std::size_t>(table.count++)] = {Codes()[static_cast<std::size_t>(b)],
                                                              static_cast<unsigned char>(b)};
  std::sort(table.pairs.begin(), table.pairs.begin() + table.count);
  return table;
}
}  // namespace

Utf8Char DecodeUtf8(const unsigned char* bytes, std::size_t size) {
  unsigned char b = bytes[0];
  if (b < 0x80) return {1, b};
  Lead lead = LeadOf(b);
  if (lead.length == 0) return {0, 0};
  char32_t code = b & (0xFF >> (lead.length + 1));
  for (int i = 1; i < lead.length; ++i) {
    if (static_cast<std::size_t>(i) >= size) return {-1, 0};
    unsigned char c = bytes[i];
    bool fits = i == 1 ? c >= lead.low && c <= lead.high : IsContinuation(c);
    if (!fits) return {0, 0};
    code = code << 6 | (c & 0x3F);
  }
  return {lead.length, code};
}

char32_t Cp1251Code(unsigned char byte) { return Codes()[byte]; }

int Cp1251Byte(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  static const UpperHalf upper = BuildUpperHalf();
  auto end = upper.pairs.begin() + upper.count;
  auto it = std::lower_bound(upper.pairs.begin(), end, CodeByte{code, 0});
  return it != end && it->first == code ? it->second : -1;
}
