// Whatever the three data files hold, the program starts, keeps every text line it could read, shows
// what it could use and says once what it could not. One row per file and kind of damage.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "Fifo.h"
#include "MessageFit.h"
#include "ProgramFixture.h"
#include "RegularFile.h"

namespace {

// Puts damaged bytes, or something that is no regular file, where the program expects a data file,
// starts it and compares what the user would see: layouts, the counts in the statistics label, the
// editor's text and the error boxes. Tests go through tables of rows or a single damaged case, and
// most start through Run, which puts good layouts beside a damaged dictionary or text. One
// fixture, with one folder and one list of shown errors, serves all rows of a table, so each row
// first stops the program and clears the errors. Files of earlier rows stay in the folder unless a
// test removes them.
enum class FileKind { Layouts, Dictionary, Text };

// The seed is fixed and the standard defines this generator's sequence, so every run meets the
// same bytes and a failure can be repeated.
std::string Noise(std::size_t size) {
  std::mt19937 random(20261216);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// `times` must not be negative: it is converted to an unsigned size for the reserve, which would
// then ask for an enormous block.
std::string Repeat(const std::string& line, int times) {
  std::string out;
  out.reserve(line.size() * times);
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// Distinct five-letter words spelled from the digits of i in base 32 (а to я without ё): a million of
// them share few prefixes.
std::string ManyWords(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    int n = i;
    // The lowest digit comes first, so neighbouring numbers differ in their first letter: 33 is 1
    // + 1*32 and gives "ббааа". Five digits keep words distinct up to 32^5 = 33,554,432. Bytes
    // 0xE0 to 0xFF are а to я in code page 1251.
    for (int k = 0; k < 5; ++k, n /= 32) out += static_cast<char>(0xE0 + n % 32);
    out += '\n';
  }
  return out;
}

// The lines of a text file by the text-mode rules, as the editor should hold them.
std::string EditorTextOf(const std::string& bytes) {
  // Written apart from the program's own reader, so that the two can be compared. Example:
  // "ab\ncd", then 1A, then "ef\n" gives "ab\r\ncd\r\n".
  std::string text, line;
  bool any = false;
  for (char c : bytes) {
    if (c == '\x1A') break;
    // A CR is dropped wherever it stands, not only before an LF; each line gets its CR LF back
    // when it is added to the text.
    if (c == '\r') continue;
    any = true;
    if (c == '\n') {
      // With no NUL in the line, find returns npos and substr keeps the whole line; otherwise the
      // line stops at its first NUL, and what follows up to the LF is lost.
      text += line.substr(0, line.find('\0')) + "\r\n";
      line.clear();
      any = false;
    } else {
      line += c;
    }
  }
  // A last line without an LF still counts and gets a line end; after a closing LF there is
  // nothing pending, so no empty line is added.
  if (any) text += line.substr(0, line.find('\0')) + "\r\n";
  return text;
}

// -1 means the label is not in the text, which keeps it apart from a count of 0. Both strings are
// UTF-8, so the label's size in bytes leads straight to the digits.
int NumberAfter(const std::string& text, const std::string& label) {
  std::size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// What one start showed, copied out so that a row can be checked field by field.
struct Outcome {
  int layouts = 0;
  int nodes = 0;  // as the statistics label says
  int words = 0;
  std::vector<std::string> errors;
};

class BadInputTest : public ProgramTest {
 protected:
  // Starts the program with `bytes` as the file of that kind. Without `bytes` nothing is written,
  // so whatever the caller put at that path stays: the test of pipes, folders and devices depends
  // on this.
  Outcome Run(FileKind kind, const std::optional<std::string>& bytes) {
    const std::string base = Ansi(kTwoLayouts);
    const std::string file = kind == FileKind::Layouts ? "set.inf" : kind == FileKind::Dictionary ? "dictionary.txt" : "text.txt";
    Files files;
    // An unset entry makes Start leave that file as the folder has it; the bytes written below
    // must reach the program unchanged.
    files.setInf = std::nullopt;
    files.dictionary = std::nullopt;
    files.text = std::nullopt;
    if (kind != FileKind::Layouts) dir.Write("set.inf", base);
    if (bytes) dir.Write(file, *bytes);
    Start(files);
    Outcome shown;
    // -1 matches no row, so a row that expects 0 layouts still requires the keyboard object to
    // exist.
    shown.layouts = KeyboardGroup ? KeyboardGroup->count : -1;
    std::string info = Utf8(Form1->Info->Caption());
    shown.nodes = NumberAfter(info, "Вершин в дереве: ");
    shown.words = NumberAfter(info, "Слов в словаре: ");
    shown.errors = ShownErrors();
    return shown;
  }
};

struct LayoutRow {
  const char* why;
  std::optional<std::string> bytes;
  int layouts;
  const char* error;  // a part of the one message, or "" for none
};

TEST_F(BadInputTest, LayoutsFile) {
  const std::string two = "2\nA\nB\n";
  const LayoutRow rows[] = {
      {"missing", std::nullopt, 0, "set.inf: файла нет или его нельзя прочитать. Клавиатуры нет."},
      {"empty", "", 0, "строка 1: ожидалось число раскладок"},
      {"only CR LF", "\r\n\r\n\r\n", 0, "строка 4: ожидалось число раскладок"},
      {"a NUL byte in a name", two.substr(0, 3) + std::string("A\0junk\nB\n11\nabc\n11\ndef\n", 23), 2, ""},
      {"1A mid-file", two + "11\nabc\x1A\n11\ndef\n", 1, "ожидалось число столбцов раскладки 2"},
      {"a 10 MB key line: its first 99 keys, and said", "1\nA\n11\n" + std::string(10 << 20, 'k') + "\n", 1,
       "set.inf, строка 4: клавиш раскладки 1 больше 99; взяты первые 99, остальные отброшены."},
      {"2 million lines after the last item", two + "11\nabc\n11\ndef\n" + Repeat("x\n", 2000000), 2, ""},
      {"binary noise", Noise(4096), 0, "set.inf"},
      {"N = -1", "-1\nA\n11\nabc\n", 0, "число раскладок не может быть отрицательным"},
      {"N = 0", "0\n", 0, ""},
      {"N = 100000", "100000\n" + two.substr(2) + "11\nabc\n", 0, "не хватает названия раскладки"},
      {"0 columns", two + "11\nabc\n0\ndef\n", 1, "строка 6: число столбцов раскладки 2 меньше 1"},
      {"2147483648 columns", two + "2147483648\nabc\n11\ndef\n", 0, "ожидалось число столбцов раскладки 1"},
      {"a 1 MB name: its first 99 bytes, and said", "1\n" + std::string(1 << 20, 'n') + "\n11\nabc\n", 1,
       "set.inf, строка 2: название раскладки 1 длиннее 99 байт"},
  };
  for (const LayoutRow& row : rows) {
    Stop();
    ShownErrors().clear();
    Outcome shown = Run(FileKind::Layouts, row.bytes);
    EXPECT_EQ(shown.layouts, row.layouts) << row.why;
    if (*row.error) {
      // ASSERT rather than EXPECT, because the next line reads errors[0]; a wrong count ends the
      // whole test, later rows included.
      ASSERT_EQ(shown.errors.size(), 1u) << row.why;
      EXPECT_NE(shown.errors[0].find(row.error), std::string::npos) << row.why << ": " << shown.errors[0];
    } else {
      EXPECT_TRUE(shown.errors.empty()) << row.why << ": " << (shown.errors.empty() ? "" : shown.errors[0]);
    }
    // Without a layout there is no shown keyboard and no focused key to look at.
    if (shown.layouts > 0) {
      EXPECT_EQ(FocusedKey(), Shown()->keys[0][0]) << row.why;
      for (int r = 0; r < Shown()->rows; ++r)
        for (MButton* k : Shown()->keys[r])
          if (k) {
            // The limit is 99 bytes in the code page, and a Cyrillic letter's one byte there
            // becomes two in UTF-8.
            EXPECT_LE(Utf8(k->Caption()).size(), 99u * 2) << row.why;
          }
    }
  }
}

TEST_F(BadInputTest, LongKeyAndNameLinesAreCut) {
  Run(FileKind::Layouts, "1\n" + std::string(1 << 20, 'n') + "\n11\n" + std::string(1 << 20, 'k') + "\n");
  EXPECT_EQ(Utf8(Form1->Keys->Caption()), "Клавиатура: " + std::string(99, 'n'));
  // Integer division: 113 / 11 = 10. The 99 keys kept fill nine rows of 11, and one more row
  // remains for the command keys.
  EXPECT_EQ(Shown()->rows, (11 + 99 + 1 + 2) / 11);
}

// -1 in `nodes` or `words` means the count is not compared.
struct DictionaryRow {
  const char* why;
  std::optional<std::string> bytes;
  int nodes, words;
  const char* error;
};

TEST_F(BadInputTest, DictionaryFile) {
  // All the lines of the oversized file, not only those left out. Its words have 32^4 = 1,048,576
  // different four-letter beginnings, so they need more nodes than the 999,999 the label may
  // reach.
  const int leftOutCount = 1200000;
  // The root counts as a node, so an empty dictionary has 1. "да" and "мир" add 2 and 3, making 6;
  // "да" and "дом" share their д, making 5 however often they repeat. The long line gives 99,999
  // nodes, and with the root and "да" 100,002. As with the layouts, the row without a file must
  // come first.
  const DictionaryRow rows[] = {
      {"missing", std::nullopt, 1, 0, ""},
      {"empty", "", 1, 0, ""},
      {"only CR LF", "\r\n\r\n\r\n", 1, 0, ""},
      {"a NUL byte ends the word", Ansi("да") + std::string(1, '\0') + Ansi("нет\nмир\n"), 6, 2, ""},
      {"1A mid-file", Ansi("да\nмир\x1Aнет\n"), 6, 2, ""},
      {"a 10 MB line keeps its first 99,999 letters", std::string(10 << 20, '\xE0') + "\n" + Ansi("да\n"), 100002, 2, ""},
      {"2 million short lines", Repeat(Ansi("да\nдом\n"), 1000000), 5, 2, ""},
      {"binary noise", Noise(1 << 16), -1, -1, ""},
      {"over the pool's capacity", ManyWords(leftOutCount), 999999, -1, "пропущено строк"},
  };
  for (const DictionaryRow& row : rows) {
    Stop();
    ShownErrors().clear();
    Outcome shown = Run(FileKind::Dictionary, row.bytes);
    if (row.nodes >= 0) {
      EXPECT_EQ(shown.nodes, row.nodes) << row.why;
    }
    if (row.words >= 0) {
      EXPECT_EQ(shown.words, row.words) << row.why;
    }
    EXPECT_LE(shown.nodes, 999999) << row.why;
    EXPECT_EQ(shown.layouts, 2) << row.why;
    if (*row.error) {
      ASSERT_EQ(shown.errors.size(), 1u) << row.why;
      EXPECT_NE(shown.errors[0].find(row.error), std::string::npos) << row.why << ": " << shown.errors[0];
      // This sum uses the oversized file's line count, so it fits only that row; another row with
      // an error would need a count of its own.
      EXPECT_EQ(shown.words + DictionaryLinesLeftOut, leftOutCount) << "every line is either a word or counted out";
      EXPECT_NE(shown.errors[0].find(std::to_string(DictionaryLinesLeftOut)), std::string::npos);
    } else {
      EXPECT_TRUE(shown.errors.empty()) << row.why << ": " << (shown.errors.empty() ? "" : shown.errors[0]);
    }
  }
}

TEST_F(BadInputTest, ADeepWordStillTypesAndLists) {
  // A single branch 99,999 nodes deep, the longest word the reader keeps: listing it must go down
  // the whole branch.
  Run(FileKind::Dictionary, std::string(99999, '\xE0') + "\n");
  Click("а");
  ASSERT_EQ(Words().size(), 1u);
  EXPECT_EQ(Words()[0].size(), 99999u * 2) << "listed whole, no stack overflow";
}

struct TextRow {
  const char* why;
  std::optional<std::string> bytes;
  int lines;  // -1: compare with the independent reading only
};

TEST_F(BadInputTest, TextFile) {
  // The literal after \x1A is split because a hex escape takes every hex digit that follows, and
  // "ef" would become part of it. The NUL row gives its length, 8, as a plain literal would end at
  // the NUL.
  const TextRow rows[] = {
      {"missing", std::nullopt, 0},
      {"empty", "", 0},
      {"only CR LF", "\r\n\r\n\r\n", 3},
      {"a NUL byte ends its line", std::string("ab\0cd\nef", 8), 2},
      {"1A mid-file", "ab\ncd\x1A" "ef\n", 2},
      {"a 10 MB line stays whole", std::string(10 << 20, 'x') + "\nend", 2},
      {"2 million short lines", Repeat("ab\n", 2000000), 2000000},
      {"binary noise", Noise(1 << 16), -1},
  };
  for (const TextRow& row : rows) {
    Stop();
    ShownErrors().clear();
    Run(FileKind::Text, row.bytes);
    const AnsiString& text = Form1->TEXT->Text();
    // A file that is not there must leave the editor as an empty one does.
    EXPECT_EQ(text, EditorTextOf(row.bytes.value_or(""))) << row.why;
    if (row.lines >= 0) {
      EXPECT_EQ(Form1->TEXT->Lines()->Count(), row.lines) << row.why;
    }
    EXPECT_TRUE(ShownErrors().empty()) << row.why;
    EXPECT_EQ(Form1->TEXT->SelStart(), static_cast<int>(text.size())) << row.why;
    Click("я");  // the keyboard still types after whatever was loaded
    // The caret stood at the end, so the letter lands after the last line break; \xFF is я in the
    // code page.
    EXPECT_EQ(Form1->TEXT->Text(), EditorTextOf(row.bytes.value_or("")) + "\xFF") << row.why;
  }
}

// A data file that is there but is no regular file, or is over the limit, is not read: nothing waits on
// a pipe or reads a device without end. The window starts with the other files, and the one message
// names the file and what it is.
TEST_F(BadInputTest, AFileOfTheWrongKindIsNotReadAndIsNamed) {
  enum class Wrong { Pipe, Folder, Device, TooLarge };
  struct Row {
    Wrong wrong;
    const char* said;
    const char* why;
  };
  const Row rows[] = {
      {Wrong::Pipe, "это не обычный файл, а именованный канал", "a named pipe is never waited on"},
      {Wrong::Folder, "это не обычный файл, а папка", "a folder"},
      {Wrong::Device, "это не обычный файл, а устройство", "a link to /dev/null: a device, not an empty file"},
      {Wrong::TooLarge, "файл больше 1 ГБ", "a file over the limit, none of it read"},
  };
  for (FileKind kind : {FileKind::Layouts, FileKind::Dictionary, FileKind::Text})
    for (const Row& row : rows) {
      // A text reader that failed here would hold the whole 1 GB as one line; the reader's own test
      // has that row on a small limit.
      if (kind == FileKind::Text && row.wrong == Wrong::TooLarge) continue;
      const char* name = kind == FileKind::Layouts ? "set.inf" : kind == FileKind::Dictionary ? "dictionary.txt" : "text.txt";
      SCOPED_TRACE(std::string(name) + ": " + row.why);
      Stop();
      ShownErrors().clear();
      // remove_all also takes away a folder left by the row before, and removes a symbolic link
      // itself, not the device it points to.
      for (const char* file : {"set.inf", "dictionary.txt", "text.txt"}) std::filesystem::remove_all(dir.Path() / file);
      const std::filesystem::path path = dir.Path() / name;
      // Declared outside the condition so that the pipe object lives through the program's start
      // below.
      std::optional<TFifo> fifo;
      if (row.wrong == Wrong::Pipe) fifo.emplace(path.string());
      if (row.wrong == Wrong::Folder) std::filesystem::create_directory(path);
      if (row.wrong == Wrong::Device) std::filesystem::create_symlink("/dev/null", path);
      if (row.wrong == Wrong::TooLarge) {
        // Growing an empty file by truncate gives it a size one byte over the limit without
        // writing a gigabyte.
        ASSERT_EQ(truncate(dir.Write(name, "").c_str(), kDataFileLimit + 1), 0);
      }
      // The other files are good and hold known contents, so the checks below show that one
      // unreadable file does not cost the user the rest. Run writes set.inf.
      if (kind != FileKind::Dictionary) dir.Write("dictionary.txt", Ansi("да\nдом\n"));
      if (kind != FileKind::Text) dir.Write("text.txt", Ansi("текст"));
      Outcome shown = Run(kind, std::nullopt);
      EXPECT_EQ(shown.layouts, kind == FileKind::Layouts ? 0 : 2);
      EXPECT_EQ(shown.words, kind == FileKind::Dictionary ? 0 : 2);
      EXPECT_EQ(Utf8(Form1->TEXT->Text()), kind == FileKind::Text ? "" : "текст\r\n");
      ASSERT_EQ(shown.errors.size(), 1u);
      EXPECT_NE(shown.errors[0].find(std::string("Файл ") + name + ": " + row.said), std::string::npos) << shown.errors[0];
    }
}

// However many settings lines were bad, their one box fits the screen: the first lines, then how many
// more there were.
TEST_F(BadInputTest, TenThousandBadSettingsLinesMakeABoxThatFits) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10000; ++i)
    lines.push_back("Файл настроек /x/fivekeys.conf, строка " + std::to_string(i) + ": «x» — не строка вида ключ = значение.");
  Start(Files{}, [&] { Form1->SettingsProblems = lines; });
  ASSERT_EQ(ShownErrors().size(), 1u);
  const std::string& box = ShownErrors()[0];
  EXPECT_NE(box.find(lines.front()), std::string::npos) << "the first lines are shown";
  EXPECT_EQ(box.find(lines.back()), std::string::npos);
  std::size_t more = box.find("…и ещё ");
  ASSERT_NE(more, std::string::npos) << box;
  // Each settings line shown ends in a line feed and the closing count does not, so the line feeds
  // number the lines shown; together with the number after "…и ещё " they must make 10,000.
  std::size_t shownLines = static_cast<std::size_t>(std::count(box.begin(), box.end(), '\n'));
  EXPECT_EQ(std::atoi(box.c_str() + more + std::string("…и ещё ").size()) + shownLines, 10000u)
      << "every line is either shown or counted";
  // Strictly less, which leaves a row of the box for the closing count.
  EXPECT_LT(shownLines, static_cast<std::size_t>(kMessageRows));
}

// A UTF-8 file reads as its characters; one the code page lacks reads as '?' (so it ends a dictionary
// word, as any byte outside the alphabet does) and the one message names the file and its first line.
struct Utf8Row {
  const char* why;
  FileKind kind;
  std::string bytes;
  int layouts, words;       // -1: not looked at
  std::string text;         // the editor's text in UTF-8, for the text file
  TTextEncoding encoding;   // of the text file
  const char* error;        // a part of the one message, or "" for none
};

TEST_F(BadInputTest, Utf8Files) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string lacking = kTwoLayouts;
  lacking.replace(lacking.find("я-"), std::string("я").size(), "中");
  const Utf8Row rows[] = {
      {"layouts in UTF-8", FileKind::Layouts, kTwoLayouts, 2, -1, "", TTextEncoding::Cp1251, ""},
      {"layouts with a byte order mark and a character the code page lacks", FileKind::Layouts, bom + lacking, 2,
       -1, "", TTextEncoding::Cp1251, "Файл set.inf, строка 5: знаки, которых нет в кодовой странице 1251"},
      {"a dictionary in UTF-8", FileKind::Dictionary, "да\nдом\nЁлка\n", 2, 3, "", TTextEncoding::Cp1251, ""},
      {"a dictionary word ends before what the code page lacks", FileKind::Dictionary, "да\nдо中м\nмир\n中\n", 2, 3,
       "", TTextEncoding::Cp1251, "Файл dictionary.txt, строка 2: знаки"},
      {"a text in UTF-8", FileKind::Text, "Привет,\r\n«мир» — №1…", 2, -1, "Привет,\r\n«мир» — №1…\r\n",
       TTextEncoding::Utf8, ""},
      {"a text with a byte order mark", FileKind::Text, bom + "ёж", 2, -1, "ёж\r\n", TTextEncoding::Utf8WithBom, ""},
      {"a text with what the code page lacks", FileKind::Text, "да\nнет\n日本 ok\n中", 2, -1,
       "да\r\nнет\r\n?? ok\r\n?\r\n", TTextEncoding::Utf8, "Файл text.txt, строка 3: знаки"},
      {"a text in the code page", FileKind::Text, Ansi("ёж"), 2, -1, "ёж\r\n", TTextEncoding::Cp1251, ""},
  };
  for (const Utf8Row& row : rows) {
    Stop();
    ShownErrors().clear();
    // Otherwise the bad dictionary of one row would still be there for the text rows, and add its
    // message to theirs.
    for (const char* name : {"set.inf", "dictionary.txt", "text.txt"}) std::filesystem::remove(dir.Path() / name);
    Outcome shown = Run(row.kind, row.bytes);
    EXPECT_EQ(shown.layouts, row.layouts) << row.why;
    if (row.words >= 0) {
      EXPECT_EQ(shown.words, row.words) << row.why;
    }
    if (row.kind == FileKind::Layouts) {
      // There is no text file in these rows, so the editor holds just what this key typed.
      Click("а");
      EXPECT_EQ(Utf8(Form1->TEXT->Text()), "а") << row.why << ": the keys are the file's characters";
    }
    if (row.kind == FileKind::Text) {
      EXPECT_EQ(Utf8(Form1->TEXT->Text()), row.text) << row.why;
      EXPECT_EQ(Form1->TextEncoding, row.encoding) << row.why << ": a saved text keeps it";
    }
    if (*row.error) {
      ASSERT_EQ(shown.errors.size(), 1u) << row.why;
      EXPECT_NE(shown.errors[0].find(row.error), std::string::npos) << row.why << ": " << shown.errors[0];
    } else {
      EXPECT_TRUE(shown.errors.empty()) << row.why << ": " << (shown.errors.empty() ? "" : shown.errors[0]);
    }
  }
}

TEST_F(BadInputTest, EveryFileWithUnreadableCharactersIsNamedInTheOneMessage) {
  dir.Write("set.inf", "\xEF\xBB\xBF" + std::string(kTwoLayouts) + "中");
  dir.Write("dictionary.txt", "да\n\n\n中\n");
  dir.Write("text.txt", "\n中");
  Files files;
  files.setInf = files.dictionary = files.text = std::nullopt;
  Start(files);
  ASSERT_EQ(ShownErrors().size(), 1u);
  const std::string& message = ShownErrors()[0];
  for (const char* part : {"set.inf, строка 8", "dictionary.txt, строка 4", "text.txt, строка 2"})
    EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
}

}  // namespace
