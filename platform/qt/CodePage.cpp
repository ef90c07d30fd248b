#include "CodePage.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Utf8.h"

namespace {
// Every byte's character as one UTF-16 unit (code page 1251 has nothing beyond the BMP); an unassigned
// byte shows as U+FFFD.
std::array<char16_t, 256> BuildTable() {
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<char16_t>(Cp1251Code(static_cast<unsigned char>(b)));
  return table;
}

const std::array<char16_t, 256>& Table() {
  static const std::array<char16_t, 256> table = BuildTable();
  return table;
}

// UTF-16 unit -> byte; -1 where the code page has no byte for it.
const std::vector<short>& ReverseTable() {
  static const std::vector<short> reverse = [] {
    std::vector<short> r(0x10000, -1);
    for (int b = 0; b < 256; ++b) r[Table()[b]] = static_cast<short>(b);
    return r;
  }();
  return reverse;
}
}  // namespace

namespace {
// Every byte is one unit but a CR LF pair, which is one '\n'; a lone CR or LF becomes the unit given.
QString Decode(const AnsiString& bytes, char16_t loneCr, char16_t loneLf) {
  const auto& table = Table();
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += QChar('\n');
      ++i;
    } else if (b == '\r') {
      out += QChar(loneCr);
    } else if (b == '\n') {
      out += QChar(loneLf);
    } else {
      out += QChar(table[b]);
    }
  }
  return out;
}
}  // namespace

QString FromAnsi(const AnsiString& text) { return Decode(text, u'\n', u'\n'); }

QString ToEditorFace(const AnsiString& bytes) { return Decode(bytes, kLoneCr, kLoneLf); }

AnsiString FromEditorFace(const QString& face) {
  const auto& reverse = ReverseTable();
  AnsiString out;
  out.reserve(static_cast<std::size_t>(face.size()));
  for (QChar ch : face) {
    char16_t u = ch.unicode();
    if (u == u'\n' || u == QChar::ParagraphSeparator) {
      out += "\r\n";
    } else if (u == kLoneCr) {
      out += '\r';
    } else if (u == kLoneLf) {
      out += '\n';
    } else {
      // Nothing else reaches the face, but a stray unit must not pass for a byte.
      out += reverse[u] >= 0 ? static_cast<char>(reverse[u]) : '?';
    }
  }
  return out;
}
