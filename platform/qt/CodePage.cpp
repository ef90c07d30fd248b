#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>

namespace {
// Built once through the C library's converter; a byte the code page leaves unassigned shows as U+FFFD.
std::array<char16_t, 256> BuildTable() {
  std::array<char16_t, 256> table{};
  iconv_t cd = iconv_open("UTF-16LE", "CP1251");
  for (int b = 0; b < 256; ++b) {
    table[b] = u'\uFFFD';
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    char in = static_cast<char>(b);
    unsigned char out[4] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 2)
      table[b] = static_cast<char16_t>(out[0] | (out[1] << 8));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return table;
}

const std::array<char16_t, 256>& Table() {
  static const std::array<char16_t, 256> table = BuildTable();
  return table;
}
}  // namespace

QString FromAnsi(const AnsiString& text) {
  const auto& table = Table();
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += QChar('\n');
      ++i;
    } else if (b == '\r' || b == '\n') {
      out += QChar('\n');
    } else {
      out += QChar(table[b]);
    }
  }
  return out;
}

QString FromAnsiLine(const AnsiString& text) { return FromAnsi(text); }

void TPositionMap::Reset(const AnsiString& text) {
  pairs_.clear();
  size_ = static_cast<int>(text.size());
  for (std::size_t i = text.find('\r'); i != AnsiString::npos; i = text.find('\r', i + 1))
    if (i + 1 < text.size() && text[i + 1] == '\n') pairs_.push_back(static_cast<int>(i));
}

int TPositionMap::ToQt(int byte) const {
  byte = std::clamp(byte, 0, size_);
  // Pairs that end at or before `byte` each take one unit less in Qt.
  auto whole = std::upper_bound(pairs_.begin(), pairs_.end(), byte - 2) - pairs_.begin();
  bool inside = whole < static_cast<long>(pairs_.size()) && pairs_[whole] == byte - 1;
  return byte - static_cast<int>(whole) - (inside ? 1 : 0);
}

int TPositionMap::ToByte(int qt) const {
  // The byte position b with ToQt(b) == qt: count the pairs that start before it.
  int lo = 0, hi = static_cast<int>(pairs_.size());
  while (lo < hi) {  // pairs_[i] maps to Qt position pairs_[i] - i
    int mid = (lo + hi) / 2;
    if (pairs_[mid] - mid < qt)
      lo = mid + 1;
    else
      hi = mid;
  }
  return std::clamp(qt + lo, 0, size_);
}
