// The choice of the folder the data files are read from: the working folder unless it holds none of
// them and the installed data folder exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DataFolder.h"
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

}  // namespace
