// The Windows forms of the platform's file functions, under the same headers as on Linux: what a path
// names decides how it is opened or written, names are UTF-8, and the lock goes with its holder.
#include <gtest/gtest.h>
#include <io.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AtomicFile.h"
#include "FileLock.h"
#include "RegularFile.h"
#include "TempDir.h"
#include "UserFolders.h"
#include "Utf8.h"

namespace fs = std::filesystem;

namespace {
// Runs the file functions on real files and checks both what they return and what they leave on
// disk. Paths are handed over as UTF-8 strings, which Utf8Path copies byte by byte from the path's
// own UTF-8 form, so the system's code page plays no part. Content is read back through
// ReadRegularFile, and FilesIn counts a folder's files, so a leftover temporary shows up as one
// file too many. Each test that touches the disk works in its own TempDir.
std::string Utf8Path(const fs::path& path) {
  auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

// A failed read is reported here with its path and the test goes on, so the caller's comparison
// may then fail as well.
std::string ReadBack(const std::string& utf8) {
  std::string bytes;
  TFileRefusal refusal;
  EXPECT_TRUE(ReadRegularFile(utf8, kDataFileLimit, bytes, refusal)) << utf8;
  return bytes;
}

// The bool adds 0 or 1. Folders are not counted and their contents are not looked into, so a test
// that made a subfolder can still expect 0.
int FilesIn(const fs::path& folder) {
  int n = 0;
  for (auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file();
  return n;
}
}  // namespace

TEST(Win32Files, WhatAPathNamesDecidesWhetherItIsOpened) {
  TempDir dir;
  std::string small = dir.Write("four.txt", "abcd");
  fs::create_directory(dir.Path() / "folder");
  // The limit is inclusive: the four bytes of four.txt pass at 4 and are refused at 3.
  struct Case {
    std::string path;
    std::uint64_t limit;
    TFileRefusal refusal;
    const char* why;
  } cases[] = {
      {small, 4, TFileRefusal::None, "a regular file at the limit"},
      {small, 3, TFileRefusal::TooLarge, "one byte over the limit"},
      {Utf8Path(dir.Path() / "none.txt"), 4, TFileRefusal::Missing, "no such file"},
      {Utf8Path(dir.Path() / "no folder" / "none.txt"), 4, TFileRefusal::Missing, "no such folder on the way"},
      {Utf8Path(dir.Path() / "folder"), 4, TFileRefusal::Folder, "a folder, refused by what it is"},
      {"NUL", 4, TFileRefusal::Device, "the null device, which reads as empty for ever"},
  };
  for (const Case& c : cases) {
    TFileRefusal refusal = TFileRefusal::None;
    int fd = OpenRegularFile(c.path, c.limit, refusal);
    EXPECT_EQ(refusal, c.refusal) << c.why;
    // The descriptor and the refusal must agree: a descriptor comes back exactly when nothing was
    // refused.
    EXPECT_EQ(fd >= 0, c.refusal == TFileRefusal::None) << c.why;
    // The caller owns the descriptor that OpenRegularFile returns.
    if (fd >= 0) _close(fd);
  }
}

TEST(Win32Files, ACyrillicNameIsWrittenReadAndReplacedWithNoTemporaryLeft) {
  TempDir dir;
  fs::path folder = dir.Path() / u8"тексты";
  std::string error;
  ASSERT_TRUE(MakeFolders(Utf8Path(folder / u8"мои"), error)) << error;
  std::string path = Utf8Path(folder / u8"мои" / u8"текст.txt");
  ASSERT_TRUE(WriteFileAtomically(path, "first", error)) << error;
  EXPECT_EQ(ReadBack(path), "first");
  // The pieces are written end to end, with nothing between them.
  ASSERT_TRUE(WriteFileAtomically(path, std::vector<std::string_view>{"sec", "ond"}, error)) << error;
  EXPECT_EQ(ReadBack(path), "second");
  EXPECT_EQ(FilesIn(folder / u8"мои"), 1) << "the temporary file was renamed over the old one";
  EXPECT_TRUE(fs::exists(fs::path(folder / u8"мои" / u8"текст.txt"))) << "the name is the UTF-8 one, not a code page's";
}

TEST(Win32Files, AFolderOrADeviceIsNeverWrittenOver) {
  TempDir dir;
  fs::create_directory(dir.Path() / "folder");
  struct Case {
    std::string path, kind;
  } cases[] = {{Utf8Path(dir.Path() / "folder"), "a folder"}, {"NUL", "a device"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(c.path, "text", error)) << c.path;
    EXPECT_EQ(error, "it is " + c.kind + ", not a regular file");
  }
  // A refused write must leave the folder a folder, and the count of 0 below shows that no
  // temporary was left beside it.
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
  EXPECT_EQ(FilesIn(dir.Path()), 0);
}

TEST(Win32Files, OnlyTheWritesOwnLeftoversAreRemoved) {
  TempDir dir;
  std::string path = dir.Write("text.txt", "kept");
  // The pattern is a dot, the file's own name, ".fivekeys-" and exactly six characters. The next
  // two names each break one part of it: five characters, then another file's name.
  dir.Write(".text.txt.fivekeys-a1B2c3", "left by a write that died");
  dir.Write(".text.txt.fivekeys-a1B2c", "one letter short: not ours");
  dir.Write(".other.txt.fivekeys-a1B2c3", "another file's");
  EXPECT_EQ(RemoveLeftoverTemporaries(path), 1);
  EXPECT_FALSE(fs::exists(dir.Path() / ".text.txt.fivekeys-a1B2c3"));
  // Four files were written and one was removed, so the text itself and the two near misses
  // remain.
  EXPECT_EQ(FilesIn(dir.Path()), 3);
}

TEST(Win32Files, ADatedFileTakesTheNextNumberWhenItsNameIsTaken) {
  TempDir dir;
  std::string error;
  std::string first = CreateDatedFile(Utf8Path(dir.Path()), "text", ".txt", error);
  std::string second = CreateDatedFile(Utf8Path(dir.Path()), "text", ".txt", error);
  ASSERT_FALSE(first.empty()) << error;
  ASSERT_FALSE(second.empty()) << error;
  // The first call creates its file, and that is what makes the name taken for the second.
  EXPECT_NE(first, second);
  EXPECT_EQ(FilesIn(dir.Path()), 2);
}

TEST(Win32Files, TheLockIsOneHoldersAndGoesWithIt) {
  TempDir dir;
  std::string path = dir.Write("text.txt", "");
  {
    // Locals go in reverse order, so the lock that was refused is destroyed before the one that
    // holds. The check after the block runs with both gone.
    TFileLock first(path);
    ASSERT_EQ(first.State(), TFileLock::TState::Held);
    TFileLock second(path);
    EXPECT_EQ(second.State(), TFileLock::TState::Taken);
  }
  EXPECT_FALSE(fs::exists(path + ".lock")) << "the holder removes its lock file";
  TFileLock again(path);
  EXPECT_EQ(again.State(), TFileLock::TState::Held);
}

TEST(Win32Files, TheUsersFoldersAreAppDataUnlessAVariableNamesAnother) {
  TempDir dir;
  std::string other = Utf8Path(dir.Path());
  // Fixed folders keep the expected paths independent of the account the test runs under.
  _wputenv_s(L"APPDATA", L"C:\\roaming");
  _wputenv_s(L"LOCALAPPDATA", L"C:\\local");
  // Only an absolute path counts, so the settings folder below still comes from APPDATA.
  _wputenv_s(L"XDG_CONFIG_HOME", L"relative\\is\\ignored");
  EXPECT_EQ(UserFolder("XDG_CONFIG_HOME", ".config"), "C:\\roaming\\fivekeys");
  EXPECT_EQ(UserFolder("XDG_DATA_HOME", ".local/share"), "C:\\roaming\\fivekeys");
  EXPECT_EQ(UserFolder("XDG_CACHE_HOME", ".cache"), "C:\\local\\fivekeys");
  _wputenv_s(L"XDG_CONFIG_HOME", fs::path(dir.Path()).wstring().c_str());
  EXPECT_EQ(UserFolder("XDG_CONFIG_HOME", ".config"), other + "\\fivekeys");
  // On Windows, setting a variable to an empty value removes it, so the temporary folder's path
  // does not outlive this test in the environment.
  _wputenv_s(L"XDG_CONFIG_HOME", L"");
}

TEST(Win32Files, TheCodePageIsTheSystemsWithItsOneUnassignedByte) {
  int unassigned = 0;
  for (int b = 0; b < 256; ++b) {
    char32_t code = Cp1251Code(static_cast<unsigned char>(b));
    if (code == U'\uFFFD') {
      ++unassigned;
      EXPECT_EQ(b, 0x98);
      continue;
    }
    // Going there and back for 255 bytes also proves that no two of them share a character.
    EXPECT_EQ(Cp1251Byte(code), b) << "byte " << b;
  }
  EXPECT_EQ(unassigned, 1);
  // The round trip would also pass with two letters swapped in both directions. These four fixed
  // points tie the table to the real code page.
  EXPECT_EQ(Cp1251Code(0xC0), U'А');
  EXPECT_EQ(Cp1251Code(0xFF), U'я');
  EXPECT_EQ(Cp1251Code(0xB9), U'№');
  EXPECT_EQ(Cp1251Code(0x88), U'€');
}
