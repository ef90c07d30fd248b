/*
 * Trims, lowers and splits strings, parses whole numbers, and turns control characters into
 * printable text. One byte-level test says whether a control character begins at a position and
 * how long it is; the search and the escaping both walk a string with it and differ over the tab
 * alone, which the search passes over. Nothing is kept between calls.
 */
#include "SettingText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// How many bytes the control character at `i` takes; 0 when none begins there.
std::size_t ControlLength(const std::string& s, std::size_t i, bool tabIsControl) {
  auto byte = static_cast<unsigned char>(s[i]);
  if (byte == '\t') return tabIsControl ? 1 : 0;
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && i + 1 < s.size()) {
    auto next = static_cast<unsigned char>(s[i + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;  // U+0080 to U+009F
  }
  return 0;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string Trim(const std::string& s) {
  std::size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  std::size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> items;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) items.push_back(Trim(item));
  // getline gives no item after a closing comma, so "a," would pass for a one-item list; the empty
  // item lets callers report the gap.
  if (!s.empty() && s.back() == ',') items.push_back("");
  return items;
}

bool ParseWhole(const std::string& s, long& out) {
  // strtol would skip leading blanks and take a plus sign, so the first character is checked here.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-')) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && end == s.c_str() + s.size();
}

std::size_t FindControl(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (ControlLength(s, i, false) > 0) return i;
  return std::string::npos;
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = ControlLength(s, i, true);
    if (n == 0) {
      out += s[i++];
      continue;
    }
    for (; n > 0; --n, ++i) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(s[i]));
      out += hex;
    }
  }
  return out;
}

std::string Shown(const std::string& s) {
  if (s.size() <= kShownChars) return Escaped(s);
  // Counted in bytes: when a two-byte letter fills bytes 59 and 60, s[60] is a continuation byte
  // and the cut moves back to 59. Escaping comes after, so no \xNN is split.
  std::size_t cut = kShownChars;
  while (cut > 0 && IsContinuation(s[cut])) --cut;  // not inside a character
  return Escaped(s.substr(0, cut)) + "\u2026";
}
