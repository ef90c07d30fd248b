#include "MessageFit.h"

#include <vector>

#include "Ansi.h"

namespace {

constexpr std::size_t kLineChars = static_cast<std::size_t>(kMessageLineRows) * kMessageRowChars;

std::vector<AnsiString> SplitLines(const AnsiString& message) {
  std::vector<AnsiString> lines;
  std::size_t start = 0;
  for (std::size_t lf = message.find('\n'); lf != AnsiString::npos; lf = message.find('\n', start)) {
    lines.push_back(message.substr(start, lf - start));
    start = lf + 1;
  }
  lines.push_back(message.substr(start));
  return lines;
}

int RowsOf(const AnsiString& line) {
  return line.empty() ? 1 : static_cast<int>((line.size() + kMessageRowChars - 1) / kMessageRowChars);
}

// "строка", "строки", "строк" after a number, as Russian counts.
const char* LinesWord(std::size_t n) {
  if (n % 10 == 1 && n % 100 != 11) return "строка";
  if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return "строки";
  return "строк";
}

}  // namespace

AnsiString FitMessage(const AnsiString& message) {
  std::vector<AnsiString> lines = SplitLines(message);
  int rows = 0;
  for (const AnsiString& line : lines) rows += RowsOf(line.substr(0, kLineChars));
  bool cutAny = false;
  for (const AnsiString& line : lines) cutAny = cutAny || line.size() > kLineChars;
  if (rows <= kMessageRows && !cutAny) return message;

  // The first lines that leave a row for the count of the rest; a line too long for its rows is cut.
  AnsiString fitted;
  std::size_t kept = 0;
  for (int used = 0; kept < lines.size(); ++kept) {
    AnsiString line = lines[kept].size() > kLineChars ? lines[kept].substr(0, kLineChars - 1) + "\x85" : lines[kept];
    if (used + RowsOf(line) > kMessageRows - (kept + 1 < lines.size() ? 1 : 0)) break;
    used += RowsOf(line);
    fitted += (kept ? "\n" : "") + line;
  }
  std::size_t left = 0;
  for (std::size_t i = kept; i < lines.size(); ++i) left += lines[i].empty() ? 0 : 1;
  if (left > 0)
    fitted += Ansi("\n\u2026и ещё ") + std::to_string(left) + " " + Ansi(LinesWord(left)) + ".";
  return fitted;
}
