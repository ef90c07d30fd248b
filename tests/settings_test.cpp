// The settings (the table, the file, the command line, clashes, the shipped example), what they put on
// the input door and the scanner, and the steady-hand filter on its own clock; no window, so they run on
// every system the program is built for.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "DoorKeys.h"
#include "Environment.h"
#include "HelpText.h"
#include "InputDoor.h"
#include "InputSettings.h"
#include "KeyNames.h"
#include "LoadSettings.h"
#include "PredictSettings.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SpeechSettings.h"
#include "SteadyHand.h"
#include "TempDir.h"
#ifndef _WIN32
#include "Fifo.h"
#endif
namespace {

// ---- Settings ----

TEST(SettingsTest, EveryDefaultParsesAndHelpListsEveryOption) {
  // A settings object is built with the function that turns key names into codes, so the table
  // itself need not know the names. Nothing is read into it here, which is why IsDefault must hold
  // for each row.
  TSettings settings(KeyByName);
  std::string help = HelpText("fivekeys");
  for (const SettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(settings.IsDefault(row.key));
    if (row.type == SettingType::Keys) {
      // A list that names an unknown key is dropped whole, so a misspelt default would show up
      // here as an empty list.
      EXPECT_FALSE(settings.Keys(row.key).empty()) << "a default that did not parse";
    }
    // The dashes and the equals sign are part of the search so that one option cannot pass for
    // another: "--enter=" is not found inside "--send-enter=", where one dash stands before
    // "enter".
    EXPECT_NE(help.find("--" + std::string(row.option) + "="), std::string::npos);
  }
  // The vectors are compared in order, so this also fixes that keys come back in the order in
  // which the default names them.
  EXPECT_EQ(settings.Keys("enter"), (std::vector<int>{kKeyReturn, kKeyEnter, kKeySpace, kPadSouth}));
  EXPECT_EQ(settings.Number("bounce"), 0);
  EXPECT_TRUE(settings.On("repeat"));
}

// The numbers are Qt's on every system; Qt knows keys the Windows table leaves out, having no virtual key.
TEST(SettingsTest, KeyNamesAreQtsOwnAndThePadsCaseInsensitive) {
  // A key of 0 means that the name is not known. "PadA" and "PadSouth" give the same code, so one
  // button may have two names, while the enumerator spelling "Key_Left" is refused.
  struct Case {
    const char* name;
    int key;
  } const cases[] = {{"Left", kKeyLeft},       {"return", kKeyReturn},     {"ENTER", kKeyEnter},
                     {"f5", kKeyF5},           {"1", kKey1},               {"a", kKeyA},
                     {"MediaPlay", kKeyMediaPlay}, {"Escape", kKeyEscape}, {"padsouth", kPadSouth},
                     {"PadA", kPadSouth},      {"Key_Left", 0},            {"unknown", 0},
                     {"", 0},
#ifdef _WIN32
                     {"Select", 0},
#else
                     {"Select", kKeySelect},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(KeyByName(c.name), c.key) << c.name;
}

// Whether a message holds a byte a terminal or a box would act on: any control character, a tab
// included, or a C1 control in UTF-8. A message is one line of plain text.
bool HoldsControl(const std::string& message) {
  // Going by size() rather than to the first NUL matters, because a NUL is itself one of the bytes
  // looked for.
  for (std::size_t i = 0; i < message.size(); ++i) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20, so
    // each Cyrillic letter in a message would count as a control character without this cast.
    auto c = static_cast<unsigned char>(message[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // UTF-8 writes U+0080 to U+009F as C2 followed by 80 to 9F. The second byte has to be checked,
    // since printable characters share the lead byte: the quote « in the Russian messages is C2
    // AB, and AB lies above 9F. The size check keeps a C2 at the very end from reading past the
    // string.
    if (c == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(message[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

// One row of the table below: a whole file's text, and one setting to look at afterwards. When the
// bad line is about something else, such as the unknown key "speed", the row looks at bounce to
// show that it was left alone.
struct FileCase {
  // A std::string and not a C string, because one row holds a NUL; that row gives its length
  // explicitly, as a plain literal would end at the NUL.
  std::string text;
  const char* key;
  const char* want;      // the setting's value as written after reading, or its default
  const char* problem;   // a part of the one message expected, or null for none
  const char* why;
};

// Every row goes the same way: a fresh settings object, the text read into it, the clashes
// settled, then the value and the messages checked. A bad line costs its own setting and one
// message; it does not make the read or Settle fail.
TEST(SettingsTest, ASettingsFileSetsWhatItCanAndReportsEachBadLine) {
  // Some literals are split in two, as in "\x7f" "ff" and "\x9B" "2J", because a hex escape takes
  // all the hex digits that follow it. Joined, "\x9B2J" would be read as the escape \x9B2 and then
  // J. Keep the split when the next character is 0-9 or a-f.
  const FileCase cases[] = {
      {"[input]\nbounce = 150\n", "bounce", "150", nullptr, "a plain line"},
      {"# comment\n; comment\n\n[input]\n  Bounce=  150  \n", "bounce", "150", nullptr, "case and spaces"},
      {"\xEF\xBB\xBF[input]\nrepeat = OFF\n", "repeat", "off", nullptr, "a byte order mark"},
      {"[input]\nbounce = 15x\n", "bounce", "0", "строка 2", "a bad number keeps the default"},
      {"[input]\nbounce = 10001\n", "bounce", "0", "от 0 до 10000", "out of range"},
      {"[input]\nhold = -5\n", "hold", "0", "строка 2", "negative"},
      {"[input]\nrepeat = maybe\n", "repeat", "on", "не on и не off", "not on or off"},
      {"[input]\nenter = Space, Nokey\n", "enter", "Return, Enter, Space, PadSouth", "нет клавиши «Nokey»",
       "one bad key: the whole list keeps its default, not half of it"},
      {"[input]\nenter = Space,,1\n", "enter", "Return, Enter, Space, PadSouth", "пропущено", "an empty name"},
      {"[input]\nleft = none\n", "left", "none", nullptr, "none: no key"},
      {"bounce = 5\n", "bounce", "0", "стоит в разделе [input]", "outside its section"},
      {"[scan]\nbounce = 5\n", "bounce", "0", "стоит в разделе [input]", "in another section"},
      {"[colours]\nbounce = 5\n", "bounce", "0", "неизвестен", "an unknown section's lines are skipped"},
      {"[input]\nspeed = 5\n", "bounce", "0", "параметра «speed» нет", "an unknown key"},
      {"[input]\njust words\n", "bounce", "0", "ключ = значение", "no equals sign"},
      {"[input]\nleft = Return\n", "left", "Left, PadLeft", "уже назначена действию enter",
       "a key the defaults give to another action"},
      {"[input]\nleft = Return\nenter = Space\n", "left", "Return", nullptr,
       "no clash once the later line takes Return away from enter"},
      {"[input]\nleft = A\nright = a\n", "left", "Left, PadLeft", "строка 2: клавиша A уже назначена действию right",
       "of two clashing lines, the later wins and the earlier goes back to its default"},
      {"[scan]\nmode = TWO\n", "mode", "two", nullptr, "a choice, case-insensitive"},
      {"[keys]\nextra = New,speak\n", "extra", "new, speak", nullptr, "names in the order given, case-insensitive"},
      {"[keys]\nextra = new, hop\n", "extra", "none", "«hop» — не одно из", "one unknown name: the whole list goes"},
      {"[keys]\nextra = new, NEW\n", "extra", "none", "названо дважды", "a key named twice"},
      {"[keys]\nextra = new,,speak\n", "extra", "none", "пропущено имя", "an empty name"},
      {"[scan]\nmode = three\n", "mode", "off", "не одно из off|one|two", "not one of the choices"},
      {"[scan]\nstep = 100\n", "step", "1000", "от 200 до 10000", "a step too short to react in"},
      {"[scan]\nselect = Left\n", "select", "Left", nullptr, "a switch may be one of the five: scanning takes it"},
      {"[scan]\nnext = F5\nselect = F5\n", "next", "Space, PadEast", "клавиша F5 уже назначена действию select",
       "next and select clash among themselves"},
      {"[input]\nbounce = 1\r\n", "bounce", "1", nullptr, "a CR LF line end is no control character"},
      {"[input]\nleft = A,\tB\n", "left", "A,\tB", nullptr, "a tab is white space"},
      {std::string("[input]\nbounce = 1\0 0\n", 20), "bounce", "0", "строка 2: управляющий знак \\x00",
       "a NUL makes the line bad, not the end of its value"},
      {"[input]\nleft = A\x1b[2J\n", "left", "Left, PadLeft", "\\x1b[2J", "ESC is shown escaped"},
      {"[input]\nbounce = 1\r5\n", "bounce", "0", "управляющий знак \\x0d", "a CR inside a line"},
      {"[input]\nrepeat = o\x7f" "ff\n", "repeat", "on", "\\x7f", "DEL"},
      {"[input]\nleft = A\xC2\x9B" "2J\n", "left", "Left, PadLeft", "\\xc2\\x9b", "a C1 control in UTF-8"},
      {"[in\x01put]\nbounce = 5\n", "bounce", "0", "строка 1: управляющий знак \\x01",
       "a bad section header: its lines go with it"},
      {"[input]\nspeed\x1b = 5\n", "bounce", "0", "\\x1b", "in a key"},
      {"[input]\nleft = " + std::string(100000, 'x') + "\n", "left", "Left, PadLeft", "нет клавиши «xxx",
       "a long value is quoted shortened"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.why);
    TSettings settings(KeyByName);
    // The path serves as a name to quote in messages; the text is handed over directly, so no such
    // file has to exist.
    ReadSettingsFile(settings, "/x/fivekeys.conf", c.text);
    SettingProblem problem;
    // Clashes can be judged only after the last line, so Settle comes after the read. With "left =
    // Return" alone, enter still holds Return by default and left falls back; with "enter = Space"
    // on the next line there is no clash left. A clash between file lines ends up in Problems(),
    // and Settle still returns true.
    EXPECT_TRUE(settings.Settle(problem));
    // Text gives a key list back as it was written, so "A,\tB" keeps its tab, while words of a
    // fixed set come back in lower case: "OFF" as "off", "TWO" as "two".
    EXPECT_EQ(settings.Text(c.key), c.want);
    if (!c.problem) {
      // The message part is evaluated only when the check fails, which is when the list is not
      // empty, so front() has an element to refer to.
      EXPECT_TRUE(settings.Problems().empty()) << settings.Problems().front();
    } else {
      // This must be an ASSERT: with an empty list the index below would be out of bounds. It
      // leaves the whole test, so the rows after a failing one are not run.
      ASSERT_EQ(settings.Problems().size(), 1u);
      EXPECT_NE(settings.Problems()[0].find(c.problem), std::string::npos) << settings.Problems()[0];
      EXPECT_NE(settings.Problems()[0].find("/x/fivekeys.conf"), std::string::npos);
      EXPECT_FALSE(HoldsControl(settings.Problems()[0])) << settings.Problems()[0];
      // The limit is in bytes, and a Cyrillic letter takes two in UTF-8. The row with a value of
      // 100000 letters is the one that would break it if the value were quoted in full.
      EXPECT_LT(settings.Problems()[0].size(), 400u) << "no line is echoed whole";
    }
  }
}

// A key that stands in two sections is two settings: each section's line sets its own, and each reader
// reads its own.
TEST(SettingsTest, OneKeyInTwoSectionsIsTwoSettings) {
  TSettings settings(KeyByName);
  // No Settle is called in this test: values can be read as soon as the text is in, and Settle is
  // needed only for clashes.
  ReadSettingsFile(settings, "f.conf", "[predict]\nscan = 3\n[send]\nenter = on\n");
  EXPECT_EQ(PredictSettingsOf(settings).scan, 3);
  EXPECT_FALSE(ScanCuesOf(settings)) << "[speech] scan keeps its default";
  // The bare name "enter" stands for the key list in [input]; the [send] line of the same key is
  // reached as "send-enter". Code that looks a setting up has to use the right one of the two
  // names.
  EXPECT_TRUE(settings.On("send-enter"));
  EXPECT_EQ(settings.Text("enter"), "Return, Enter, Space, PadSouth") << "[input] enter keeps its default";
  // A second read adds to the first and does not reset it: the 3 from f.conf is still there below,
  // and only the [speech] line changes.
  ReadSettingsFile(settings, "g.conf", "[speech]\nscan = on\n");
  EXPECT_TRUE(ScanCuesOf(settings));
  EXPECT_EQ(PredictSettingsOf(settings).scan, 3);
  EXPECT_EQ(settings.Problems(), std::vector<std::string>{});
}

// One command line and how loading it must end. A null problem means that the error text is not
// compared with anything.
struct LineCase {
  // The arguments without the program's name. The pointers are borrowed: several rows point into
  // strings such as conf and folder, which must stay alive and unchanged until the last row has
  // run.
  std::vector<const char*> args;
  SettingsOutcome outcome;
  const char* problem;  // part of the error line
  const char* why;
};

// The same mistake has different results by where it stands. A bad value or a clash with a default
// on the command line ends in Error, while a file's line that clashes with the command line gives
// way, and the program runs. The table checks outcomes and error texts; the single load after it
// checks the values that result.
TEST(SettingsTest, TheCommandLineWinsAndRefusesWhatItCannotUse) {
  TempDir dir;
  // The order of these lines counts: "left = A" is the fourth, and the last check of this test
  // looks for that number in the message.
  dir.Write("a.conf", "[input]\nbounce = 100\nhold = 30\nleft = A\n");
  std::string conf = "--config=" + (dir.Path() / "a.conf").string();
#ifndef _WIN32
  TFifo fifo((dir.Path() / "pipe.conf").string());
  ASSERT_TRUE(fifo.Made());
  std::string pipe = "--config=" + fifo.Path();
#endif
  std::string comments;  // exactly as long as a settings file may be
  while (comments.size() < kSettingsFileLimit) comments += "# a comment\n";
  // The loop may overshoot, so the text is cut to the exact limit. Whatever the cut leaves of the
  // last line still begins with '#', so the file stays one of comments only and reads without a
  // complaint.
  comments.resize(kSettingsFileLimit);
  std::string atLimit = "--config=" + dir.Write("limit.conf", comments);
  // One byte more than the file above, so the two together fix the limit as the last size
  // accepted.
  std::string overLimit = "--config=" + dir.Write("large.conf", comments + "\n");
  std::string folder = "--config=" + dir.Path().string();
  // Not const, since the rows that depend on the system are appended further down and then go
  // through the same loop.
  std::vector<LineCase> cases = {
      {{}, SettingsOutcome::Run, nullptr, "nothing given"},
      {{"--help"}, SettingsOutcome::Help, nullptr, "help"},
      {{"--bounce=x", "--help"}, SettingsOutcome::Help, nullptr, "help before a bad option wins"},
      {{"--version"}, SettingsOutcome::Version, nullptr, "version"},
      {{"--speed=3"}, SettingsOutcome::Error, "unknown option --speed", "unknown option"},
      {{"--bounce"}, SettingsOutcome::Error, "a value is needed", "no value"},
      {{"-x"}, SettingsOutcome::Error, "unknown argument", "not an option"},
      {{"letter.txt"}, SettingsOutcome::Error, "unknown argument", "a bare word"},
      {{"--bounce=abc"}, SettingsOutcome::Error, "--bounce=abc: \"abc\" is not a whole number", "bad value"},
      {{"--left=Return"}, SettingsOutcome::Error, "also given to enter", "one key under two actions"},
      {{"--next=Return"}, SettingsOutcome::Error, "also given to select", "one switch under both scan actions"},
      {{"--scan=one", "--select=Right"}, SettingsOutcome::Run, nullptr, "a scan switch may be one of the five"},
      {{"--config=/nonexistent/f.conf"}, SettingsOutcome::Error, "cannot be read", "a named file must be there"},
      {{conf.c_str(), "--bounce=150"}, SettingsOutcome::Run, nullptr, "the command line over the file"},
      {{conf.c_str(), "--right=A"}, SettingsOutcome::Run, nullptr, "a clash with the file: the file's line gives way"},
      {{folder.c_str()}, SettingsOutcome::Error, "not a regular file but a folder", "a folder is no empty file"},
      {{overLimit.c_str()}, SettingsOutcome::Error, "larger than 1 MB", "a file over the limit"},
      {{atLimit.c_str()}, SettingsOutcome::Run, nullptr, "a file at the limit is read"},
      {{"--config=/x/a\nfivekeys: b"}, SettingsOutcome::Error, "--config=/x/a\\x0afivekeys: b:", "a name with a newline"},
      {{"--left=A\nfivekeys: fake"}, SettingsOutcome::Error, "\\x0a", "a value cannot fake a second line"},
      {{"--left=\x1b[31mA"}, SettingsOutcome::Error, "holds a control character (\\x1b)", "ESC in a value"},
      {{"--save=a\x01" "b"}, SettingsOutcome::Error, "(\\x01)", "even a file's name: a setting has no control character"},
      {{"--bounce=1\t2"}, SettingsOutcome::Error, "\"1\\x092\" is not", "a tab is white space, but shown escaped"},
      {{"--zoom=4.5"}, SettingsOutcome::Error, "\"4.5\" is not a number from 1 to 4 nor fit", "a zoom past its range"},
      {{"--zoom=1e0"}, SettingsOutcome::Error, "is not a number", "a zoom is a plain decimal, no exponent"},
      {{"--speed\x1b=1"}, SettingsOutcome::Error, "--speed\\x1b", "in an option's name"},
      {{"x\x1by"}, SettingsOutcome::Error, "\"x\\x1by\"", "in an argument"},
  };
  const std::vector<LineCase> systemCases = {
#ifdef _WIN32
      // Windows has no named pipe in its file system; its devices have reserved names instead.
      {{"--config=NUL"}, SettingsOutcome::Error, "not a regular file but a device", "never read as empty"},
#else
      {{pipe.c_str()}, SettingsOutcome::Error, "not a regular file but a named pipe", "a pipe is never waited on"},
      {{"--config=/dev/zero"}, SettingsOutcome::Error, "not a regular file but a device", "never read without end"},
      {{"--config=/dev/null"}, SettingsOutcome::Error, "not a regular file but a device", "nor read as empty"},
#endif
  };
  cases.insert(cases.end(), systemCases.begin(), systemCases.end());
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The first element stands for the program's name, as in main. Unlike main's argv, this list
    // has no null pointer after its last element, so LoadSettings has to go by the count it is
    // given.
    std::vector<const char*> argv = {"fivekeys"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    TSettings settings(KeyByName);
    std::string problem;
    EXPECT_EQ(LoadSettings(static_cast<int>(argv.size()), argv.data(), settings, problem), c.outcome);
    if (c.problem) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // Checked for each row, also where no text is expected: an empty string passes.
    EXPECT_FALSE(HoldsControl(problem)) << problem;
  }
  TSettings settings(KeyByName);
  std::string problem;
  // The count passed on the next line is the size of this list and has to change with it.
  std::vector<const char*> argv = {"fivekeys", conf.c_str(), "--bounce=150", "--right=A"};
  ASSERT_EQ(LoadSettings(4, argv.data(), settings, problem), SettingsOutcome::Run);
  EXPECT_EQ(settings.Number("bounce"), 150);
  EXPECT_EQ(settings.Number("hold"), 30) << "the file's other lines still count";
  EXPECT_EQ(settings.Keys("right"), std::vector<int>{kKeyA});
  EXPECT_EQ(settings.Text("left"), "Left, PadLeft") << "the file's left = A gave way to --right=A";
  ASSERT_EQ(settings.Problems().size(), 1u);
  EXPECT_NE(settings.Problems()[0].find("строка 4"), std::string::npos) << settings.Problems()[0];
}

// A factor is a plain decimal in its range or one of its words; the number and the word are read back.
TEST(SettingsTest, AZoomIsAFactorOrFit) {
  struct Case {
    const char* written;
    bool taken;
    double factor;       // 0: a word
    const char* text;
    const char* why;
  } const cases[] = {
      {"1", true, 1, "1", "the lower end"},
      {"2.5", true, 2.5, "2.5", "a decimal"},
      {"4", true, 4, "4", "the upper end"},
      {"FIT", true, 0, "fit", "a word, case-insensitive"},
      {"0.9", false, 1, "1", "under the range: the default stays"},
      {"-2", false, 1, "1", "no sign"},
      {"2,5", false, 1, "1", "no comma"},
      {"inf", false, 1, "1", "no infinity"},
      {"1..2", false, 1, "1", "one point at most"},
  };
  for (const Case& c : cases) {
    TSettings settings(KeyByName);
    SettingProblem problem;
    // A refused value returns false and changes nothing, so the checks below see the default, 1,
    // for each refused row.
    EXPECT_EQ(settings.SetOption("zoom", c.written, problem), c.taken) << c.why;
    // An exact comparison of doubles works here because 1, 2.5 and 4 have exact binary forms; a
    // row with 1.1 would depend on how the text is converted. For a word the factor is 0, so a
    // caller must test for 0 before scaling by it.
    EXPECT_EQ(settings.Factor("zoom"), c.factor) << c.why;
    EXPECT_EQ(settings.Text("zoom"), c.text) << c.why;
    if (!c.taken) {
      // A problem carries its text in two languages: the Russian one is checked here, and the
      // English counterpart is looked for in the error line of the command-line table.
      EXPECT_NE(problem.russian.find("не число от 1 до 4 и не fit"), std::string::npos) << problem.russian;
    }
  }
}

// The usual settings file may be missing; when something else stands in its place, the program starts
// and says so after start-up, as it does of a bad line.
TEST(SettingsTest, TheUsualFileOfTheWrongKindIsSaidAfterStartUp) {
  TempDir dir;
  const std::filesystem::path folder = dir.Path() / "fivekeys";
  // The rows put things directly at the path and do not create its parent, so the folder has to be
  // there first.
  std::filesystem::create_directory(folder);
  // The variable has to be set before DefaultSettingsFile and LoadSettings are called, as it leads
  // them into the temporary folder and away from the user's own settings.
  Environment config("XDG_CONFIG_HOME", dir.Path().string());
  struct Case {
    // Puts something at the given path, or nothing at all; the rows differ only in this step.
    std::function<void(const std::string&)> make;
    const char* problem;  // part of the one problem, or null for none
    const char* why;
  };
  const Case cases[] = {
      {[](const std::string&) {}, nullptr, "no file: nothing to say"},
      {[](const std::string& path) { std::ofstream(path) << "[input]\nbounce = 5\n"; }, nullptr, "a file is read"},
      {[](const std::string& path) { std::filesystem::create_directory(path); }, "это не обычный файл, а папка", "a folder"},
#ifndef _WIN32  // a link to a device needs a right Windows gives few users
      {[](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }, "а устройство",
       "a device is not an empty file"},
#endif
      {[](const std::string& path) { std::ofstream(path) << std::string(kSettingsFileLimit + 1, '#'); },
       "файл больше 1 МБ; он не прочитан", "over the limit"},
  };
  const std::string path = DefaultSettingsFile();
  // Both sides are normalised and compared as paths, so a different separator or a redundant part
  // does not count as a difference.
  EXPECT_EQ(std::filesystem::path(path).lexically_normal(), (folder / "fivekeys.conf").lexically_normal());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // All rows share one path, so what the row before left must go. For a symbolic link this
    // removes the link and not its target; if the link to /dev/null stayed, the oversized text of
    // a later row would be written into the device and no large file would be made. A path that
    // does not exist is no error.
    std::filesystem::remove_all(path);
    c.make(path);
    TSettings settings(KeyByName);
    std::string problem;
    const char* argv[] = {"fivekeys"};
    // The outcome is Run for each row, even for a folder or a device; the same thing named with
    // --config ends in Error.
    EXPECT_EQ(LoadSettings(1, argv, settings, problem), SettingsOutcome::Run);
    if (!c.problem) {
      EXPECT_EQ(settings.Problems(), std::vector<std::string>{});
    } else {
      ASSERT_EQ(settings.Problems().size(), 1u);
      EXPECT_NE(settings.Problems()[0].find("Файл настроек " + path + ": "), std::string::npos) << settings.Problems()[0];
      EXPECT_NE(settings.Problems()[0].find(c.problem), std::string::npos) << settings.Problems()[0];
    }
  }
#ifndef _WIN32  // Windows has no named pipe in its file system
  {
    // The last row left its oversized file here, and a named pipe cannot be made where something
    // already stands.
    std::filesystem::remove_all(path);
    TFifo fifo(path);
    ASSERT_TRUE(fifo.Made());
    TSettings settings(KeyByName);
    std::string problem;
    const char* argv[] = {"fivekeys"};
    // Nothing writes to this pipe, so an ordinary blocking open for reading would hang the test
    // here instead of failing it.
    EXPECT_EQ(LoadSettings(1, argv, settings, problem), SettingsOutcome::Run);
    ASSERT_EQ(settings.Problems().size(), 1u) << "a pipe is never waited on";
    EXPECT_NE(settings.Problems()[0].find("именованный канал"), std::string::npos) << settings.Problems()[0];
  }
#endif
}

// ---- What the settings put on the door ----

// What each key reaches the form as once the settings are on the door: one of the five keys' codes, its
// own code where no list names it, and nothing for a default key given away or a pad button no list names.
TEST(DoorMapTest, TheSettingsListsTurnKeysIntoTheFiveOrNothing) {
  // One key to press: what it is, what it would send by itself, and what must come out of the
  // door. VK_UNKNOWN as the result means that the form gets nothing to act on.
  struct Key {
    int key;
    WORD own;      // the code it has without a map
    WORD reaches;  // what the form sees
  };
  struct Case {
    std::vector<std::string> options;
    std::vector<Key> keys;
    const char* why;
  } const cases[] = {
      {{},
       {{kKeyRight, VK_RIGHT, VK_RIGHT}, {kKeyReturn, VK_RETURN, VK_RETURN}, {kKeyEnter, VK_RETURN, VK_RETURN},
        {kKeySpace, VK_SPACE, VK_SPACE}, {kPadSouth, VK_UNKNOWN, VK_RETURN}, {kPadRight, VK_UNKNOWN, VK_RIGHT},
        {kPadNorth, VK_UNKNOWN, VK_UNKNOWN}, {kKeyTab, VK_TAB, VK_TAB}},
       "defaults: Space keeps its own way, a pad button no list names is nothing, Tab passes as itself"},
      {{"--right=Space", "--enter=1"},
       {{kKeySpace, VK_SPACE, VK_RIGHT}, {kKey1, '1', VK_RETURN}, {kKeyReturn, VK_RETURN, VK_UNKNOWN},
        {kKeyRight, VK_RIGHT, VK_UNKNOWN}, {kKeyEnter, VK_RETURN, VK_UNKNOWN}},
       "a switch box sending Space and 1: the keys given away do nothing"},
      {{"--enter=Enter", "--down=MediaNext"},
       {{kKeyMediaNext, VK_UNKNOWN, VK_DOWN}, {kKeyEnter, VK_RETURN, VK_RETURN}, {kKeyReturn, VK_RETURN, VK_UNKNOWN},
        {kKeySpace, VK_SPACE, VK_UNKNOWN}, {kKeyDown, VK_DOWN, VK_UNKNOWN}},
       "a remote: keypad Enter and a media key; Return and Space no longer type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TSettings settings(KeyByName);
    SettingProblem problem;
    for (const std::string& o : c.options) {
      // Splits "--right=Space" at its equals sign: eq is 7, so the name is the 5 characters from
      // index 2, "right", and the value starts at index 8. Each option in the table must therefore
      // have both the two dashes and an equals sign.
      std::size_t eq = o.find('=');
      ASSERT_TRUE(settings.SetOption(o.substr(2, eq - 2), o.substr(eq + 1), problem)) << problem.english;
    }
    // Only now are clashes judged. After "--right=Space" the key Space stands under both right and
    // the default enter list; "--enter=1" then takes it out of enter, and the two options together
    // are accepted.
    ASSERT_TRUE(settings.Settle(problem)) << problem.english;
    TInputDoor door;
    ConfigureDoor(settings, door, kKeySpace);
    // Translate is given the key's own code as well, because a key that no list names passes as
    // itself, as Tab does. Space shows the special case: under the default enter list it still
    // comes out as VK_SPACE, but once right names it, it comes out as VK_RIGHT.
    for (const Key& k : c.keys) EXPECT_EQ(door.Translate(k.key, k.own), k.reaches) << "key " << std::hex << k.key;
  }
}

// The scanner's settings as the [scan] section gives them; `first`, while not given, follows `step`.
TEST(DoorMapTest, TheScanSettingsAreReadWithTheFirstStepFollowingTheStep) {
  struct Case {
    const char* file;
    TScanSettings::Mode mode;
    int step, first;
    const char* why;
  } const cases[] = {
      {"", TScanSettings::Mode::Off, 1000, 1500, "nothing given: no scanning"},
      {"[scan]\nmode = one\nstep = 600\n", TScanSettings::Mode::One, 600, 900, "first: one and a half steps"},
      {"[scan]\nmode = two\nstep = 600\nfirst = 2000\n", TScanSettings::Mode::Two, 600, 2000, "first as given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TSettings settings(KeyByName);
    ReadSettingsFile(settings, "f.conf", c.file);
    SettingProblem problem;
    ASSERT_TRUE(settings.Settle(problem)) << problem.english;
    TScanSettings scan = ScanSettingsOf(settings);
    EXPECT_EQ(scan.mode, c.mode);
    EXPECT_EQ(scan.step, c.step);
    // While first is not given it is worked out from step: 1000 gives 1500 and 600 gives 900. A
    // given first stands as it is, so 2000 stays 2000 with a step of 600.
    EXPECT_EQ(scan.first, c.first);
    // Space and Return are also in the default enter list, and Settle does not object: the two
    // scan lists are checked against each other, not against the lists of the five keys.
    EXPECT_EQ(scan.next, (std::vector<int>{kKeySpace, kPadEast}));
    EXPECT_EQ(scan.select, (std::vector<int>{kKeyReturn, kPadSouth}));
    EXPECT_EQ(scan.cycles, 4);
  }
}

// ---- The steady-hand filter, on its own clock ----

struct Event {
  char what;  // 'p' press, 'r' repeat, 'u' release, 't' tick
  // Not used for a tick, which concerns whatever presses are being held back; the rows write 0
  // there.
  int key;
  // Milliseconds on the test's own clock, in rising order. The filter is told the time with each
  // call, so no test has to wait.
  int at;
};

struct SteadyCase {
  // Rows name only the fields they change, and the rest keep their defaults. The names must follow
  // the order in which the struct declares its fields, or the row does not compile.
  TSteadyHandSettings settings;
  std::vector<Event> events;
  std::string want;  // what goes on: a letter per event that does ('P' press, 'R' repeat, 'U' release)
  const char* why;
};

// What goes on of the case's events, a letter each.
std::string Replay(const SteadyCase& c) {
  // A new filter for each case, since it remembers presses and release times that would otherwise
  // carry over to the next row.
  TSteadyHand steady;
  steady.Set(c.settings);
  std::string got;
  for (const Event& e : c.events) {
    switch (e.what) {
      // Press answers whether the press goes on now. With a hold time it answers no at first, and
      // the same press comes out of a later Tick.
      case 'p': got += steady.Press(e.key, false, e.at) ? "P" : ""; break;
      case 'r': got += steady.Press(e.key, true, e.at) ? "R" : ""; break;
      case 'u': got += steady.Release(e.key, false, e.at) ? "U" : ""; break;
      // Tick returns the presses whose hold time has just been reached, and each adds one P; an
      // empty result adds nothing.
      case 't': got += std::string(steady.Tick(e.at).size(), 'P'); break;
    }
  }
  return got;
}

TEST(SteadyHandTest, BounceHoldAndRepeat) {
  // With a bounce of 100, a release at 50 blocks a press at 120, 70 ms later, and lets one at 151
  // through. In the fourth row the dropped press is released at 130, so the press at 200 is again
  // only 70 ms after a release and is dropped, though 150 ms have passed since the first one. The
  // release of a dropped press is dropped too, so the receiver sees no U without its P.
  const SteadyCase cases[] = {
      {{}, {{'p', 1, 0}, {'r', 1, 500}, {'u', 1, 600}, {'p', 1, 610}, {'u', 1, 620}}, "PRUPU", "defaults: all goes on"},
      {{.bounce = 100}, {{'p', 1, 0}, {'u', 1, 50}, {'p', 1, 120}, {'u', 1, 130}}, "PU", "a tremor's second press"},
      {{.bounce = 100}, {{'p', 1, 0}, {'u', 1, 50}, {'p', 1, 151}, {'u', 1, 200}}, "PUPU", "a press after the bounce"},
      {{.bounce = 100}, {{'p', 1, 0}, {'u', 1, 50}, {'p', 1, 120}, {'u', 1, 130}, {'p', 1, 200}},
       "PU", "a dropped press's release restarts the bounce"},
      {{.bounce = 100}, {{'p', 1, 0}, {'u', 1, 50}, {'p', 2, 60}, {'u', 2, 70}}, "PUPU", "another key is not bounced"},
      {{.hold = 200}, {{'p', 1, 0}, {'t', 0, 100}, {'u', 1, 150}, {'t', 0, 300}}, "", "a brushed key does nothing"},
      {{.hold = 200}, {{'p', 1, 0}, {'r', 1, 150}, {'t', 0, 199}, {'t', 0, 200}, {'r', 1, 700}, {'u', 1, 750}},
       "PRU", "held long enough: the press comes from the tick, then repeats"},
      {{.repeat = false}, {{'p', 1, 0}, {'r', 1, 500}, {'r', 1, 540}, {'u', 1, 600}}, "PU", "repeat off: once"},
      {{.bounce = 100}, {{'u', 1, 0}}, "", "a release never pressed here"},
  };
  for (const SteadyCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Replay(c), c.want);
  }
}

// A press held back for its hold time repeats as one accepted at once would: the platform's repeat delay
// (660 ms here, as an X server's) counts from the acceptance, and the platform's earlier repeats are
// dropped; `hold` does not make repeats come sooner.
TEST(SteadyHandTest, AHeldBackPressRepeatsTheRepeatDelayAfterItIsAccepted) {
  const TSteadyHandSettings hold300{.hold = 300, .repeatDelay = 660};
  // With the press accepted at 300, repeats count from 300 + 660 = 960: the one at 940 is dropped,
  // those at 960 and 1000 go on. With the tick at 350 the line moves to 1010, so 1000 is dropped
  // and 1010 goes on. The last row has no hold, so its repeat at 250 passes although it comes
  // before 660.
  const SteadyCase cases[] = {
      {hold300, {{'p', 1, 0}, {'t', 0, 300}, {'r', 1, 660}, {'r', 1, 700}, {'u', 1, 700}}, "PU",
       "held 0.7 s: one letter, not three"},
      {hold300, {{'p', 1, 0}, {'t', 0, 300}, {'r', 1, 940}, {'r', 1, 960}, {'r', 1, 1000}, {'u', 1, 1010}}, "PRRU",
       "from the acceptance plus the delay on, the platform's own pace"},
      {hold300, {{'p', 1, 0}, {'t', 0, 350}, {'r', 1, 1000}, {'r', 1, 1010}, {'u', 1, 1020}}, "PRU",
       "a tick that comes late: counted from the acceptance, not from when it was due"},
      {hold300, {{'p', 1, 0}, {'t', 0, 300}, {'u', 1, 400}, {'p', 1, 2000}, {'t', 0, 2300}, {'r', 1, 2700},
                 {'r', 1, 2960}, {'u', 1, 2970}},
       "PUPRU", "each press waits its own delay"},
      {{.hold = 300, .repeat = false, .repeatDelay = 660}, {{'p', 1, 0}, {'t', 0, 300}, {'r', 1, 1000}, {'u', 1, 1100}},
       "PU", "repeat off stays off"},
      {{.bounce = 100, .repeatDelay = 660}, {{'p', 1, 0}, {'r', 1, 250}, {'r', 1, 290}, {'u', 1, 300}}, "PRRU",
       "accepted at once: the platform's repeats are its own, whatever delay it was thought to have"},
  };
  for (const SteadyCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Replay(c), c.want);
  }
}

// The example settings file the package installs names every setting at its default, in its section,
// and reads without a problem once its settings are uncommented.
TEST(SettingsTest, TheShippedExampleNamesEverySettingAtItsDefault) {
  std::ifstream in(FIVEKEYS_SOURCE_DIR "/packaging/fivekeys.conf.example");
  ASSERT_TRUE(in);
  std::string line, uncommented;
  while (std::getline(in, line)) {
    // A '#' directly followed by a letter, with " =" later in the line, is a setting switched off;
    // "# text" with a space after the sign is prose and stays a comment. A prose line in the
    // example must keep that space. The size check guards line[1], and the cast is needed because
    // isalpha is undefined for negative values.
    if (line.size() > 1 && line[0] == '#' && std::isalpha(static_cast<unsigned char>(line[1])) &&
        line.find(" =") != std::string::npos)
      line.erase(0, 1);
    // getline removes the line end, so it is put back for the reader, which works by lines.
    uncommented += line + "\n";
  }
  TSettings settings(KeyByName);
  ReadSettingsFile(settings, "example", uncommented);
  SettingProblem problem;
  EXPECT_TRUE(settings.Settle(problem));
  EXPECT_EQ(settings.Problems(), std::vector<std::string>{});
  for (const SettingRow& row : SettingRows()) {
    // IsDefault tells whether a setting was given, not whether its value equals the default: here
    // each value equals its default, and the answer must still be false. ValueName is used because
    // row.key alone is the same for two settings such as enter in [input] and in [send].
    EXPECT_FALSE(settings.IsDefault(ValueName(row))) << row.key << " is missing from the example";
    EXPECT_EQ(settings.Text(ValueName(row)), row.value) << row.key << " is not shown at its default";
  }
}

}  // namespace
