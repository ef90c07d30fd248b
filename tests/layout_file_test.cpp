// The layouts file (reading and writing it) and the grid's cursor rule: no window, no Qt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ansi.h"
#include "Grid.h"
#include "LayoutFile.h"
#include "LayoutWriter.h"
#include "TempDir.h"

namespace {

// ---- The layouts file ----

struct ReadResult {
  // Entry i of names, cols and keys belongs to the same layout. Texts are held in UTF-8, so they
  // compare directly with the literals in this file.
  std::vector<std::string> names;
  std::vector<int> cols;
  std::vector<std::string> keys;
  std::string error;
  std::string title;
};

// Goes through a real file: the bytes are written to a temporary directory as given, read back
// from there and copied out as UTF-8. Cyrillic text therefore has to pass through Ansi first. The
// default frame matters too, because a layout whose keys come out under a pixel is refused.
ReadResult Read(const std::string& bytes, int width = 649, int height = 313) {
  TempDir dir;
  LayoutFile file = ReadLayoutFile(dir.Write("set.inf", bytes), width, height);
  ReadResult r;
  for (auto& n : file.names) r.names.push_back(Utf8(n));
  for (auto& l : file.layouts) {
    r.cols.push_back(l.cols);
    r.keys.push_back(Utf8(l.keys));
  }
  r.error = Utf8(file.error);
  r.title = Utf8(file.title);
  return r;
}

using S = std::vector<std::string>;

// A file holds the number of layouts, then that many names, then a column count and a key string
// for each layout. In the plain form, 2 announces the names А and Б, 3 goes with абв and 2 with
// гд.
TEST(LayoutFile, ItemsAndSeparators) {
  struct Case {
    std::string utf8;
    S names;
    S keys;
    const char* why;
  };
  const Case cases[] = {
      {"2\nА\nБ\n3\nабв\n2\nгд\n", {"А", "Б"}, {"абв", "гд"}, "the plain form"},
      {"2 Один\nДва\n1\nа\n1\nб\n", {"Один", "Два"}, {"а", "б"}, "a blank separator: the name is the rest of the line"},
      {"2 \nДва\n1\nа\n1\nб\n", {"", "Два"}, {"а", "б"}, "a blank then the line end: an empty first name"},
      {"2\n\nДва\n1\nа\n1\nб\n", {"", "Два"}, {"а", "б"}, "an empty line after the count is an empty name"},
      {"1\nА\n\n\n  3\nабв\n", {"А"}, {"абв"}, "blank lines before a column count are skipped"},
      {"1\nА\n3 абв\n", {"А"}, {"абв"}, "a blank separator after the column count"},
      {"1\r\nА\r\n3\r\nабв\r\n", {"А"}, {"абв"}, "CR LF reads like LF"},
      {"1\nА\n3\n\n", {"А"}, {""}, "an empty key string"},
      {"1\nА\n3\n a b \n", {"А"}, {" a b "}, "leading and trailing blanks are keys"},
      {"1\nА\n3\nабв\nгде ещё 5\n", {"А"}, {"абв"}, "text after the last key string is ignored"},
      {"0\n", {}, {}, "no layouts"},
  };
  for (const Case& c : cases) {
    ReadResult r = Read(Ansi(c.utf8));
    EXPECT_EQ(r.names, c.names) << c.why;
    EXPECT_EQ(r.keys, c.keys) << c.why;
    // The error is checked as well, because the reader can hand over whole layouts and still
    // report a problem.
    EXPECT_EQ(r.error, "") << c.why;
  }
}

// A set's title stands after its last key string, where a reader of the layouts alone never looks.
TEST(LayoutFile, ASetNamesItselfAfterItsLastKeyString) {
  struct Case {
    std::string utf8;
    std::string title;
    const char* why;
  } const cases[] = {
      {"1\nА\n3\nабв\ntitle = быстрый набор\n", "быстрый набор", "the plain form"},
      {"1\nА\n3\nабв\n\n  title=одной кнопкой  \r\n", "одной кнопкой", "blank lines before, no blanks round ="},
      {"1\nА\n3\nабв\ntitle = x", "x", "no line end at the file's end"},
      {"1\nА\n3\nабв\nгде ещё\ntitle = x\n", "", "only the first line that is not blank counts"},
      {"1\nА\n3\nабв\ntitle x\n", "", "no = : no title"},
      {"1\nА\n3\nабв\n", "", "none"},
      {"2\nА\nБ\n3\nабв\ntitle = x\n", "", "a file cut short has none: the line is layout 2's count"},
  };
  for (const Case& c : cases) {
    ReadResult r = Read(Ansi(c.utf8));
    EXPECT_EQ(r.title, c.title) << c.why;
    // The check for empty keeps a reader that lost its layouts from causing an out-of-range access
    // here. In the file cut short, layout 1 was already whole, so it still stands first.
    EXPECT_EQ(r.keys.empty() ? "" : r.keys[0], "абв") << c.why << ": the layouts read as always";
  }
}

TEST(LayoutFile, OverlongLinesAreCutAndAZeroByteEndsAText) {
  std::string longName(150, 'N');
  std::string longKeys(300, 'k');
  // The zero byte is added as a string of its own: inside a literal it would end the text on
  // conversion to std::string, and "cd" would never reach the file.
  ReadResult r = Read("2\n" + longName + "\nB\n5\n" + longKeys + "\n1\nab" + std::string(1, '\0') + "cd\n");
  ASSERT_EQ(r.names.size(), 2u);
  // Of the 150 letters 99 are kept, and the other 51 are skipped up to the line end.
  EXPECT_EQ(r.names[0], std::string(99, 'N'));
  EXPECT_EQ(r.names[1], "B") << "the rest of a cut line is not the next item";
  EXPECT_EQ(r.keys[0], std::string(99, 'k'));
  EXPECT_EQ(r.keys[1], "ab");
  // Had the remaining 201 key characters stayed unread, the reader would have met them here
  // instead of the count 1.
  EXPECT_EQ(r.cols[1], 1);
}

TEST(LayoutFile, ABadItemKeepsTheLayoutsReadWholeBeforeIt) {
  struct Case {
    std::string bytes;
    int layouts;
    std::string errorPart;
    const char* why;
  };
  const std::string two = "2\nA\nB\n";
  const Case cases[] = {
      {"", 0, "строка 1: ожидалось число раскладок", "an empty file"},
      {"два\n", 0, "строка 1: ожидалось число раскладок", "a count that is no number"},
      {"-1\nA\n", 0, "строка 1: число раскладок не может быть отрицательным", "a negative count"},
      {"100000\nA\nB\n", 0, "не хватает названия раскладки 3", "a count far beyond the names"},
      {two + "3\nabc\n", 1, "строка 6: ожидалось число столбцов раскладки 2", "the file ends before layout 2"},
      {two + "0\nabc\n1\nd\n", 0, "строка 4: число столбцов раскладки 1 меньше 1", "zero columns"},
      {two + "3\nabc\n-5\nd\n", 1, "число столбцов раскладки 2 меньше 1", "negative columns"},
      {two + "2147483648\nabc\n", 0, "строка 4: ожидалось число столбцов раскладки 1", "a column count out of range"},
      {two + "3\nabc\nx\nd\n", 1, "строка 6: ожидалось число столбцов раскладки 2", "a column count that is no number"},
      {two + "3\nabc\n4", 1, "не хватает клавиш раскладки 2", "the file ends after a column count"},
      {two + "3\nabc\n700\nd\n", 1, "клавиши уже одной точки", "keys narrower than a pixel"},
  };
  for (const Case& c : cases) {
    ReadResult r = Read(c.bytes);
    EXPECT_EQ(static_cast<int>(r.names.size()), c.layouts) << c.why;
    // The names are read before any keys, so a failure at layout 2 must drop its name as well, or
    // names and key strings would no longer pair up.
    EXPECT_EQ(r.names.size(), r.keys.size()) << c.why;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.why << ": " << r.error;
    EXPECT_NE(r.error.find("set.inf"), std::string::npos) << c.why << ": the message names the file";
  }
}

TEST(LayoutFile, MissingFileIsSaidSo) {
  // Read is of no use here, because it writes the file first.
  LayoutFile file = ReadLayoutFile("/nonexistent/set.inf", 649, 313);
  EXPECT_TRUE(file.layouts.empty());
  EXPECT_NE(Utf8(file.error).find("файла нет"), std::string::npos);
}

TEST(LayoutFile, KeyboardsTooBigForTheFrameOrTheKeyLimitAreCut) {
  // Three layouts of one column and eight rows: fine on the design frame, under a pixel high on a
  // frame 25 high (3 pixels for 8 rows).
  const std::string three = "3\nA\nB\nC\n1\nab\n1\nab\n1\nab\n";
  // A layout's grid has its 2 keys, one key per layout and 3 more: 2 + 3 + 3 = 8, one under
  // another in a single column.
  EXPECT_EQ(Read(three).names.size(), 3u);
  ReadResult low = Read(three, 649, 25);
  EXPECT_EQ(low.names.size(), 0u);
  EXPECT_NE(low.error.find("ниже одной точки"), std::string::npos) << low.error;
  EXPECT_NE(low.error.find("set.inf, строка 6: у раскладки 1 "), std::string::npos)
      << "the line of the first layout's keys: " << low.error;

  // A hundred layouts of 99 keys each pass the 10,000-key limit long before the end.
  std::string many = "100\n";
  for (int i = 0; i < 100; ++i) many += "L" + std::to_string(i) + "\n";
  for (int i = 0; i < 100; ++i) many += "11\n" + std::string(99, 'x') + "\n";
  // The frame is huge so that no key gets smaller than a pixel and the key limit alone decides how
  // many layouts stay.
  ReadResult r = Read(many, 100000, 100000);
  int kept = static_cast<int>(r.names.size());
  EXPECT_GT(kept, 0);
  // Each layout also carries a key for every layout kept, so the total grows faster than the
  // number of layouts. With a limit of 10,000, 61 layouts fit, as 61 * 163 = 9,943, but 62 do not,
  // as 62 * 164 = 10,168.
  EXPECT_LE(kept * (99 + kept + 3), kMaxKeys);
  EXPECT_GT((kept + 1) * (99 + kept + 1 + 3), kMaxKeys) << "no more layouts cut than needed";
  EXPECT_NE(r.error.find("10000"), std::string::npos) << r.error;
  // The message names the layout that broke the limit and the line of its keys (layout k's keys stand
  // on line 101 + 2k, after the count, the hundred names and its column count).
  std::size_t at = r.error.find("с раскладкой ");
  // Without the phrase the test must stop here: npos plus the phrase's length wraps round to a
  // small offset, and the number would be read from the wrong place.
  ASSERT_NE(at, std::string::npos) << r.error;
  int k = std::stoi(r.error.substr(at + std::string("с раскладкой ").size()));
  EXPECT_NE(r.error.find("строка " + std::to_string(101 + 2 * k) + ": "), std::string::npos) << r.error;
}

// What the writer writes, the reader reads back as it was: names and key strings with blanks at either
// end, an empty one, the longest line the reader keeps whole; and the capitals in their layout.
TEST(LayoutFile, TheWriterWritesWhatTheReaderReads) {
  LayoutFile given = CaseLayouts(Ansi(" абв -"), Ansi(" АБВ -"), 3);
  given.title = Ansi("быстрый набор");
  // From here on a name and a layout are pushed in pairs, since the two lists have to stay equally
  // long.
  given.names.push_back("");
  given.layouts.push_back(LayoutEntry{1, AnsiString(kLayoutLineSize - 1, 'x')});
  given.names.push_back(Ansi("  с пробелами  "));
  given.layouts.push_back(LayoutEntry{11, ""});
  TempDir dir;
  // The large frame keeps the one-column layout, which needs a row for each key, from being cut
  // for its height.
  LayoutFile read = ReadLayoutFile(dir.Write("set.inf", LayoutFileText(given)), 100000, 100000);
  EXPECT_EQ(Utf8(read.error), "");
  EXPECT_EQ(read.names, given.names);
  EXPECT_EQ(read.title, given.title);
  // The loop indexes both lists, so a difference in length has to end the test before it.
  ASSERT_EQ(read.layouts.size(), given.layouts.size());
  for (std::size_t i = 0; i < given.layouts.size(); ++i) {
    EXPECT_EQ(read.layouts[i].cols, given.layouts[i].cols) << i;
    EXPECT_EQ(read.layouts[i].keys, given.layouts[i].keys) << i;
  }
  EXPECT_EQ(Utf8(read.layouts[kCapitalsLayout].keys), " АБВ -");
}

// ---- The grid's cursor rule ----

TEST(LayoutGrid, StepIsTheOneCursorRule) {
  // A grid holds more than one layout's keys: one key per layout and 3 more follow them. For
  // kShipped that makes 35 + 2 + 3 = 40, for kOneRow 0 + 1 + 3 = 4.
  struct Grid {
    int keys, cols, layouts;
  };
  const Grid kShipped = {35, 11, 2};  // 40 keys in 11 columns: the last key, ВЫХОД, at (3,6) ends no row
  const Grid kLone = {6, 3, 1};       // 10 keys in 3 columns: the last key alone at (3,0)
  const Grid kOneRow = {0, 4, 1};     // the four command keys: the last key ends the only row
  struct StepCase {
    Grid grid;
    int row, col;
    Arrow arrow;
    int wantRow, wantCol;
    bool wraps;
    const char* why;
  };
  const StepCase kSteps[] = {
      {kShipped, 1, 4, Arrow::Up, 0, 4, false, "a plain step"},
      {kShipped, 0, 10, Arrow::Right, 0, 0, true, "right wraps within the row"},
      {kShipped, 3, 6, Arrow::Down, 0, 6, true, "down from the last row wraps to row 0"},
      {kShipped, 2, 8, Arrow::Down, 3, 6, false, "an empty cell below leads to the last key"},
      {kShipped, 0, 9, Arrow::Up, 3, 6, true, "up wraps into an empty cell: the last key"},
      {kShipped, 3, 0, Arrow::Left, 3, 6, true, "left wraps into an empty cell: the last key"},
      {kShipped, 3, 6, Arrow::Right, 3, 0, true, "right on a last key that ends no row goes to the row's start"},
      {kShipped, 3, 5, Arrow::Right, 3, 6, false, "right onto the last key"},
      {kShipped, 3, 6, Arrow::Left, 3, 5, false, "left from the last key"},
      {kLone, 3, 0, Arrow::Right, 3, 0, false, "right on a lone last key stays"},
      {kLone, 3, 0, Arrow::Left, 3, 0, false, "left from a lone last key comes back to it"},
      {kLone, 0, 1, Arrow::Up, 3, 0, true, "up wraps into the lone last key's row"},
      {kOneRow, 0, 3, Arrow::Right, 0, 0, true, "right on a last key that ends its row"},
      {kOneRow, 0, 1, Arrow::Down, 0, 1, false, "down in one row stays"},
  };
  for (const StepCase& c : kSteps) {
    LayoutGrid grid(c.grid.keys, c.grid.cols, c.grid.layouts, 0, 10000, 10000);
    // Keys are numbered from 0, row by row. In kShipped, (2,8) is key 30; one row down would be
    // 41, past the last key, 39, so the cursor lands on 39, which Place turns into (3,6).
    const int from = c.row * grid.Cols() + c.col;
    const KeyPlace to = grid.Place(grid.Step(from, c.arrow));
    EXPECT_EQ(to.row, c.wantRow) << c.why;
    EXPECT_EQ(to.col, c.wantCol) << c.why;
    // Landing on the last key is not in itself a wrap: down from (2,8) gets there without one, up
    // from (0,9) with one.
    EXPECT_EQ(grid.Wraps(from, c.arrow), c.wraps) << c.why;
  }
}

TEST(LayoutGrid, ARowRunsFromItsFirstKeyToItsLast) {
  struct RowCase {
    int keys, cols, layouts, row;
    // The first key is row * cols, and the last is the row's right edge or the grid's last key,
    // whichever comes earlier. Row 3 of the shipped grid starts at 33 and would run to 43, but the
    // keys end at 39.
    int wantFirst, wantLast;
    const char* why;
  };
  const RowCase kRows[] = {
      {35, 11, 2, 0, 0, 10, "the shipped grid: a full row"},
      {35, 11, 2, 2, 22, 32, "a full row below the first starts at its own column 0"},
      {35, 11, 2, 3, 33, 39, "the last row ends at the exit key, short of the right edge"},
      {6, 3, 1, 3, 9, 9, "the last key alone in its row is both its first and its last"},
      {5, 3, 1, 2, 6, 8, "a last row filled to the edge ends there"},
      {0, 4, 1, 0, 0, 3, "the four command keys make the only row"},
      {1, 1, 1, 4, 4, 4, "one column: every key is a row of its own"},
  };
  for (const RowCase& c : kRows) {
    LayoutGrid grid(c.keys, c.cols, c.layouts, 0, 10000, 10000);
    EXPECT_EQ(grid.FirstOfRow(c.row), c.wantFirst) << c.why;
    EXPECT_EQ(grid.LastOfRow(c.row), c.wantLast) << c.why;
    EXPECT_EQ(grid.Place(grid.FirstOfRow(c.row)).col, 0) << c.why;
    EXPECT_EQ(grid.Place(grid.LastOfRow(c.row)).row, c.row) << c.why;
  }
}

}  // namespace
