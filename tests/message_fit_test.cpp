// An error box's text never grows past the screen: a message that fits is left alone; a longer one keeps
// its first lines, within the rows the box has, and says how many lines it left out.
#include <gtest/gtest.h>

#include "Ansi.h"
#include "MessageFit.h"

namespace {

// Gives at least one line: an empty text becomes one empty line, and a text ending in LF gets an
// empty last line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The rows a message takes in the box, wrapped at kMessageRowChars characters.
int Rows(const AnsiString& message) {
  int rows = 0;
  // An empty line still takes a row. Otherwise the division rounds up: kMessageRowChars characters
  // take one row, and one more character takes two.
  for (const std::string& line : LinesOf(message))
    rows += line.empty() ? 1 : static_cast<int>((line.size() + kMessageRowChars - 1) / kMessageRowChars);
  return rows;
}

// No LF follows the last line, so LinesOf finds exactly count lines. The letter changes from one
// line to the next, so a skipped or repeated line shows up in a comparison.
AnsiString Lines(int count, std::size_t width = 10) {
  AnsiString text;
  for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + std::string(width, 'a' + i % 26);
  return text;
}

TEST(MessageFit, AMessageThatFitsIsLeftAlone) {
  const AnsiString cases[] = {
      "",
      Ansi("Файл set.inf, строка 1: ожидалось число раскладок. Клавиатуры нет."),
      Ansi("Первая беда.\n\nВторая беда.\n\nТретья."),
      Lines(kMessageRows),
      std::string(kMessageLineRows * kMessageRowChars, 'x'),
  };
  for (const AnsiString& message : cases) EXPECT_EQ(FitMessage(message), message) << Utf8(message);
}

TEST(MessageFit, ALongMessageKeepsItsFirstLinesAndCountsTheRest) {
  struct Case {
    AnsiString message;
    // One row goes to the closing count, so kMessageRows - 1 short lines stay: in the first case
    // 10000 - 9977 = 23. Of the lines of three rows, 23 / 3 = 7 stay.
    std::size_t leftOut;  // lines with text, not shown
    const char* more;     // how the box says so
    const char* why;
  };
  const Case cases[] = {
      {Lines(10000), 10000 - (kMessageRows - 1), "…и ещё 9977 строк.", "ten thousand short lines"},
      {Lines(kMessageRows + 1), 2, "…и ещё 2 строки.", "one line too many: a row is kept for the count"},
      {Lines(kMessageRows - 1) + "\n" + std::string(kMessageRowChars + 1, 'z'), 1, "…и ещё 1 строка.",
       "the last line takes two rows"},
      {Lines(kMessageRows + 20), 21, "…и ещё 21 строка.", "21 is counted as one is"},
      {Lines(kMessageRows + 10), 11, "…и ещё 11 строк.", "11 is not"},
      {Lines(200, 3 * kMessageRowChars), 200 - (kMessageRows - 1) / 3, "", "lines of three rows: fewer of them fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    AnsiString fitted = FitMessage(c.message);
    EXPECT_LE(Rows(fitted), kMessageRows);
    std::vector<std::string> all = LinesOf(c.message), shown = LinesOf(fitted);
    ASSERT_GE(shown.size(), 2u);
    // The last shown line is the count and has no counterpart in the message, so the loop stops
    // before it.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], all[i]) << "line " << i;
    EXPECT_EQ(shown.size() - 1 + c.leftOut, all.size()) << "every line is either shown or counted";
    // An empty text here means that the wording is not checked for that case.
    if (*c.more) {
      EXPECT_EQ(Utf8(shown.back()), c.more);
    }
  }
}

TEST(MessageFit, AnOverlongLineIsCutWithAnEllipsis) {
  AnsiString fitted = FitMessage(Ansi("Начало\n") + std::string(1 << 20, 'x') + Ansi("\nконец"));
  std::vector<std::string> shown = LinesOf(fitted);
  ASSERT_EQ(shown.size(), 3u) << "nothing left out: only cut";
  // The ellipsis is a single byte and counts towards the limit, so one character less of the line
  // itself is kept.
  EXPECT_EQ(shown[1].size(), static_cast<std::size_t>(kMessageLineRows * kMessageRowChars));
  EXPECT_EQ(shown[1].back(), '\x85') << "the code page's ellipsis";
  EXPECT_EQ(Utf8(shown[2]), "конец");
  EXPECT_LE(Rows(fitted), kMessageRows);
}

}  // namespace
