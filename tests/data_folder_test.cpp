// The choice of the folder the data files are read from: the working folder unless it holds none of
// them and the installed data folder exists; and of the layouts file: the working folder's unless it
// gives no layout at all and the installed one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Ansi.h"
#include "DataFolder.h"
#include "LayoutFile.h"
#include "ProgramFixture.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

struct FolderCase {
  std::function<void(const TempDir& work)> fill;  // what the working folder holds
  bool installedExists;
  bool wantMoved;
  const char* why;
};

const FolderCase kFolders[] = {
    {[](const TempDir&) {}, true, true, "an empty folder gives way to the installed data"},
    {[](const TempDir& w) { w.Write("README", "x"); }, true, true, "other files do not count"},
    {[](const TempDir& w) { w.Write("Set.inf", "x"); }, true, true, "names are matched exactly"},
    {[](const TempDir& w) { w.Write("set.inf", "1\n"); }, true, false, "a set.inf alone keeps the folder"},
    {[](const TempDir& w) { w.Write("dictionary.txt", ""); }, true, false, "an empty dictionary keeps the folder"},
    {[](const TempDir& w) { w.Write("text.txt", "x"); }, true, false, "a text alone keeps the folder"},
    {[](const TempDir& w) { fs::create_symlink("nowhere", w.Path() / "text.txt"); }, true, false,
     "a dangling link by a data file's name keeps the folder"},
    {[](const TempDir& w) { fs::create_directory(w.Path() / "set.inf"); }, true, false,
     "a folder by a data file's name keeps the folder"},
    {[](const TempDir&) {}, false, false, "no installed data folder: stay, as a build tree's program does"},
};

TEST(DataFolderTest, AFolderWithNoneOfTheFilesGivesWayToTheInstalledOne) {
  for (const FolderCase& c : kFolders) {
    TempDir work, installed;
    c.fill(work);
    const fs::path installedPath = c.installedExists ? installed.Path() : installed.Path() / "missing";
    WorkingDir in(work.Path());
    EXPECT_EQ(ChooseDataFolder(installedPath.string()), c.wantMoved) << c.why;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), c.wantMoved ? installed.Path() : work.Path())) << c.why;
  }
}

TEST(DataFolderTest, AnInstalledPathThatIsNotAFolderIsNotEntered) {
  TempDir work, other;
  const std::string file = other.Write("share", "");
  WorkingDir in(work.Path());
  EXPECT_FALSE(ChooseDataFolder(file));
  EXPECT_FALSE(ChooseDataFolder(""));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), work.Path()));
}

const char kOneLayout[] = "1\nabc\n11\nabc\n";

struct LayoutChoiceCase {
  std::optional<std::string> own, installed;  // nullopt: no such file
  bool wantInstalled;
  const char* notePart;  // in UTF-8; "" for no note
  const char* why;
};

const LayoutChoiceCase kLayoutChoices[] = {
    {std::nullopt, kOneLayout, true, "set.inf: файла нет или его нельзя прочитать. Клавиатура взята из файла ",
     "no set.inf here: the installed one, and the message says so"},
    {"0\n", kOneLayout, true, "set.inf: раскладок в нём нет. Клавиатура взята", "no layouts named"},
    {"junk", kOneLayout, true, "строка 1: ожидалось число раскладок", "nothing usable"},
    {"2\nA\nB\n11\nabc\n0\nabc\n", kOneLayout, false, "", "one layout is enough to keep the rule as it is"},
    {std::nullopt, std::nullopt, false, "", "nothing installed: as before"},
    {std::nullopt, "0\n", false, "", "an installed file with no layout is no help"},
};

TEST(DataFolderTest, ALayoutsFileWithNoLayoutGivesWayToTheInstalledOne) {
  for (const LayoutChoiceCase& c : kLayoutChoices) {
    TempDir work, installed;
    if (c.own) work.Write("set.inf", *c.own);
    if (c.installed) installed.Write("set.inf", *c.installed);
    const std::string own = (work.Path() / "set.inf").string();
    const std::string other = (installed.Path() / "set.inf").string();
    AnsiString note = "stale";
    EXPECT_EQ(ChooseLayoutFile(own, other, 649, 313, note), c.wantInstalled ? other : own) << c.why;
    EXPECT_NE(Utf8(note).find(c.notePart), std::string::npos) << c.why << ": " << Utf8(note);
    if (c.wantInstalled) {
      EXPECT_NE(note.find(other), std::string::npos) << c.why << ": the file used is named";
    } else {
      EXPECT_EQ(note, "") << c.why;
    }
  }
}

class InstalledKeyboardTest : public ProgramTest {
 protected:
  TempDir installed;
  void TearDown() override {
    ProgramTest::TearDown();
    ChooseDataFolder("");  // forget the folder, which goes with the test
  }
};

// A home folder with a text and no set.inf, as a terminal leaves it: the installed keyboard is there,
// its message names the file used, and the text is the folder's own.
TEST_F(InstalledKeyboardTest, AFolderWithATextAndNoLayoutsGetsTheInstalledKeyboard) {
  installed.Write("set.inf", Ansi(kTwoLayouts));
  dir.Write("text.txt", Ansi("моё"));
  {
    WorkingDir in(dir.Path());
    ASSERT_FALSE(ChooseDataFolder(installed.Path().string())) << "a text keeps the folder";
  }
  Files files;
  files.setInf = files.dictionary = files.text = std::nullopt;
  Start(files);
  ASSERT_TRUE(KeyboardGroup);
  EXPECT_EQ(KeyboardGroup->count, 2);
  EXPECT_EQ(FocusedKey(), Shown()->keys[0][0]) << "the focus is on a key, not in the empty list";
  ASSERT_EQ(ShownErrors().size(), 1u);
  EXPECT_NE(ShownErrors()[0].find("Файл set.inf: файла нет"), std::string::npos) << ShownErrors()[0];
  EXPECT_NE(ShownErrors()[0].find((installed.Path() / "set.inf").string()), std::string::npos) << ShownErrors()[0];
  EXPECT_EQ(Utf8(Form1->TEXT->Text()), "моё\r\n");
  Click("я");
  EXPECT_EQ(Utf8(Form1->TEXT->Text()), "моё\r\nя");
}

}  // namespace
