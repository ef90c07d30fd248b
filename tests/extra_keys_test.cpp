// The extra command keys: where the grid puts them (ExtraKeys.*), what the word eraser takes
// (ErasedWord.*), and the history a new text puts the old one in (TextHistory.*). The keys in the real
// window are in extra_keys_window_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Ansi.h"
#include "CurrentWord.h"
#include "Grid.h"
#include "SettingRows.h"
#include "TempDir.h"
#include "TextHistory.h"

namespace {

// Walks the cells in index order and drops the character and switch keys, so the result is the
// command keys in the order the grid numbers them. Comparing whole vectors therefore catches a key
// that is missing, doubled or out of place.
std::vector<KeyRole> CommandRoles(const LayoutGrid& grid) {
  std::vector<KeyRole> roles;
  for (int cell = 0; cell < grid.Total(); ++cell)
    if (KeyPlace p = grid.Place(cell); p.role != KeyRole::Character && p.role != KeyRole::Switch)
      roles.push_back(p.role);
  return roles;
}

TEST(ExtraKeys, StandBeforeTheExitKeyInTheOrderListed) {
  using R = KeyRole;
  struct Case {
    ExtraKeys extras;
    std::vector<KeyRole> commands;
    const char* why;
  } const cases[] = {
      {{}, {R::Erase, R::Text, R::Words, R::Exit}, "none: the four of every keyboard, as they always were"},
      {{R::New}, {R::Erase, R::Text, R::Words, R::New, R::Exit}, "one"},
      {{R::EraseWord, R::Speak, R::New}, {R::Erase, R::Text, R::Words, R::EraseWord, R::Speak, R::New, R::Exit},
       "the user's order, ВЫХОД still last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const int extra = static_cast<int>(c.extras.size());
    // The size arguments match those given to LayoutKeyCount and LayoutRows below: the grid must
    // agree with both for the same number of extra keys.
    LayoutGrid grid(34, 11, 2, 0, 649, 313, c.extras);
    EXPECT_EQ(CommandRoles(grid), c.commands);
    EXPECT_EQ(grid.Total(), LayoutKeyCount(34, 2, extra));
    EXPECT_EQ(grid.Rows(), LayoutRows(11, 34, 2, extra));
    const KeyPlace last = grid.Place(grid.Total() - 1);
    EXPECT_EQ(last.role, R::Exit);
    // With 11 columns, cell 10 ends the first row, so its right edge is the one the last key has
    // to meet, however many keys share the last row.
    EXPECT_EQ(last.left + last.width, grid.Place(10).left + grid.Place(10).width) << "it reaches the right edge";
    // The extras follow 34 + 1 cells of characters and switch, then Erase, Text and Words, so the
    // first is cell 38. In the three-key case New has d = 2 and stands at cell 40.
    for (std::size_t d = 0; d < c.extras.size(); ++d)
      EXPECT_EQ(grid.CellOf(c.extras[d]), 34 + 1 + 3 + static_cast<int>(d));
    // The cursor rule is the grid's own: every step lands on a key.
    for (int cell = 0; cell < grid.Total(); ++cell)
      for (int a = 0; a < kArrowCount; ++a) EXPECT_LT(grid.Step(cell, static_cast<Arrow>(a)), grid.Total());
  }
  EXPECT_EQ(LayoutGrid(34, 11, 2, 0, 649, 313).CellOf(R::New), -1) << "a key the layout has not";
}

// The settings take the names the grid knows, and the grid has a key for every name they take.
TEST(ExtraKeys, EveryNameTheSettingsTakeIsAKeyWithACaption) {
  const SettingRow* row = RowByKey("extra");
  ASSERT_NE(row, nullptr);
  // The choices are one string parted by '|', which getline splits into single names.
  std::stringstream choices(row->choices);
  std::vector<std::string> names;
  for (std::string name; std::getline(choices, name, '|');) names.push_back(name);
  ExtraKeys keys = ExtraKeysNamed(names);
  // Stops the test on a difference, because the loop below pairs keys[i] with names[i]: one name
  // dropped on the way would shift every later pair.
  ASSERT_EQ(keys.size(), names.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_NE(CommandCaption(keys[i]), nullptr) << names[i];
    EXPECT_NE(std::string(row->help).find(names[i]), std::string::npos) << "--help names " << names[i];
  }
  KeyRole unused;
  EXPECT_FALSE(ExtraKeyNamed("exit", unused)) << "the four every keyboard has are not extra";
}

TEST(ErasedWord, TheWordAndTheBlanksAfterItOrTheLineBreak) {
  struct Case {
    const char* text;   // UTF-8; "|" marks the caret
    const char* after;  // the text after the eraser
    const char* why;
  } const cases[] = {
      {"мама мыла|", "мама ", "a word"},
      {"мама мыла  |", "мама ", "a word and the spaces after it"},
      {"мама мыла, |", "мама ", "punctuation goes with its word"},
      {"мама\r\n|", "мама", "a line break, alone"},
      {"мама\r\n  |", "мама", "the blanks after a line break go with it"},
      {"мама\r\nмыла|", "мама\r\n", "the word on a new line, not the break before it"},
      {"|", "", "an empty text: nothing"},
      {"|мама", "мама", "the text's start: nothing"},
      {"мама мы|ла раму", "мама ла раму", "only what stands before the caret"},
      {"  |", "", "blanks alone at the start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string marked = c.text;
    std::size_t at = marked.find('|');
    // The bar is cut out before the conversion, so the eraser sees plain text.
    AnsiString text = Ansi(marked.substr(0, at) + marked.substr(at + 1));
    // The caret counts bytes of the converted text, not of the UTF-8 literal: before the bar,
    // "мама мыла" is 9 bytes here but 17 in UTF-8.
    int caret = static_cast<int>(Ansi(marked.substr(0, at)).size());
    int start = ErasedWordStart(text, caret);
    // What lies from start to the caret is erased. For "мама мы|ла раму" the caret is 7 and start
    // must be 5, which joins "мама " to "ла раму". Where nothing is to go, start equals the caret.
    EXPECT_EQ(Utf8(text.substr(0, start) + text.substr(caret)), c.after);
  }
}

TEST(TextHistory, StandsBesideTheKeptTextAndHoldsEachEntryWhole) {
  TempDir dir;
  std::string error;
  // The mark goes before the extension, and a name without one gets ".history.txt" whole.
  EXPECT_EQ(HistoryPath((dir.Path() / "kept.txt").string(), error), (dir.Path() / "kept.history.txt").string());
  EXPECT_EQ(HistoryPath((dir.Path() / "notes").string(), error), (dir.Path() / "notes.history.txt").string());
#ifndef _WIN32  // a link needs a right Windows gives few users
  std::filesystem::create_symlink(dir.Path() / "kept.txt", dir.Path() / "link.txt");
  EXPECT_EQ(HistoryPath((dir.Path() / "link.txt").string(), error), (dir.Path() / "kept.history.txt").string())
      << "beside a link's target, where the text is";
#endif

  std::tm when{};
  // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. mktime takes
  // them as local time, the time the heading must show.
  when.tm_year = 126, when.tm_mon = 11, when.tm_mday = 19, when.tm_hour = 9, when.tm_min = 5, when.tm_sec = 3;
  std::time_t t = std::mktime(&when);
  const std::string heading = "--- 19.12.2026 09:05:03 · новый текст ---";
  EXPECT_EQ(HistoryEntry(Ansi("да\r\nнет"), Ansi("новый текст"), t, {TTextEncoding::Utf8, false}),
            heading + "\nда\nнет\n\n")
      << "the last line ended, an empty line after it";
  // This text already ends its last line, so only the empty line is added, not a second break.
  EXPECT_EQ(HistoryEntry(Ansi("да\r\n"), Ansi("новый текст"), t, {TTextEncoding::Cp1251, true}),
            Ansi(heading + "\r\nда\r\n\r\n"))
      << "as the kept text is written: code page 1251, CR LF";
  EXPECT_EQ(HistoryEntry("x", Ansi("новый текст"), t, {TTextEncoding::Utf8WithBom, false}), heading + "\nx\n\n")
      << "no byte order mark inside the file";

  std::string path = (dir.Path() / "h.txt").string();
  ASSERT_TRUE(AppendToHistory(path, "a", "x", {TTextEncoding::Utf8, false}, error)) << error;
  // A second call on the same path has to add to the first entry, not replace it.
  ASSERT_TRUE(AppendToHistory(path, "b", "x", {TTextEncoding::Utf8, false}, error)) << error;
  // Binary mode keeps the line ends as written, which the searches below depend on.
  std::ifstream in(path, std::ios::binary);
  std::string held((std::istreambuf_iterator<char>(in)), {});
  // Equal first and last positions mean one occurrence. An absent "a" would give npos twice and
  // pass here, but then fail the next comparison, as nothing is greater than npos.
  EXPECT_EQ(held.find("\na\n\n"), held.rfind("\na\n\n")) << held;
  EXPECT_LT(held.find("\na\n\n"), held.find("\nb\n\n")) << "each once, in order";
#ifndef _WIN32  // Windows keeps a user's files to the user by the folder's rights, and has no named pipes
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's texts are the user's to read";

  // Opening a pipe for writing normally blocks until a reader comes, and none does here, so the
  // append must refuse it instead of hanging the program.
  ASSERT_EQ(mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(AppendToHistory((dir.Path() / "fifo").string(), "a", "x", {}, error)) << "never waited on";
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
#endif
}

}  // namespace
