// Keeping the text without the window: the file's bytes in the format text.txt had, the save's timing on
// its own clock, and a save on its own thread. What each kind of file becomes, a failure said once, the
// last save that fails, the lock and the window are in text_keep_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Ansi.h"
#include "AtomicFile.h"
#include "TempDir.h"
#include "TextSaver.h"
#ifndef _WIN32
#include "AsAnyUser.h"
#endif

namespace {

TEST(TextKeepTest, TheFileKeepsTheEncodingAndLineEndsTextTxtHad) {
  const AnsiString text = Ansi("Мама\r\nмыла\rраму\n");  // a lone CR and LF stay the bytes they are
  struct Case {
    TextFormat format;
    std::string want;
    const char* why;
  } const cases[] = {
      {{TTextEncoding::Cp1251, true}, Ansi("Мама\r\nмыла\rраму\n"), "code page 1251, CR LF"},
      {{TTextEncoding::Cp1251, false}, Ansi("Мама\nмыла\rраму\n"), "code page 1251, LF"},
      {{TTextEncoding::Utf8, false}, "Мама\nмыла\rраму\n", "UTF-8"},
      {{TTextEncoding::Utf8WithBom, true}, "\xEF\xBB\xBFМама\r\nмыла\rраму\n", "UTF-8 with its mark"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileBytes(text, c.format), c.want) << c.why;
  EXPECT_EQ(PlainText(text), "Мама\nмыла\rраму\n");

  // Where the pairs stand next to each other or to a lone CR or LF, or the text starts or ends with one.
  struct Ends {
    std::string editor, lf;
    const char* why;
  } const ends[] = {
      {"", "", "an empty text"},
      {"\r\n", "\n", "a line end alone"},
      {"\r\n\r\nab\r\n\r\n", "\n\nab\n\n", "pairs side by side, at both ends"},
      {"a\r\r\nb", "a\r\nb", "a lone CR before a pair stays"},
      {"a\r\n\nb\r", "a\n\nb\r", "a lone LF after a pair and a CR at the very end stay"},
  };
  for (const Ends& e : ends) EXPECT_EQ(FileBytes(e.editor, {TTextEncoding::Cp1251, false}), e.lf) << e.why;

  TempDir dir;
  EXPECT_TRUE(FormatOf(dir.Write("a", "x\r\ny\n"), TTextEncoding::Cp1251).crlf);
  EXPECT_FALSE(FormatOf(dir.Write("b", "x\ny\r\n"), TTextEncoding::Cp1251).crlf) << "the first line end counts";
  EXPECT_FALSE(FormatOf((dir.Path() / "none").string(), TTextEncoding::Cp1251).crlf) << "no file: LF";
}

TEST(TextKeepTest, SavesAtMostOnceEveryDelayAndAtTheEnd) {
  TempDir dir;
  std::string path = (dir.Path() / "kept.txt").string();
  AnsiString text = "a";
  TTextSaver saver(path, {}, 500, [&] { return text; });
  EXPECT_EQ(saver.Due(), std::nullopt);
  saver.Changed(1000);
  EXPECT_EQ(saver.Due(), 1000) << "the first change is written at once";
  saver.Tick(1000);
  EXPECT_EQ(Read(path), "a");
  text = "ab";
  saver.Changed(1100);
  text = "abc";
  saver.Changed(1200);
  EXPECT_EQ(saver.Due(), 1500) << "one write for both, a delay after the last";
  saver.Tick(1499);
  EXPECT_EQ(Read(path), "a");
  saver.Tick(1500);
  EXPECT_EQ(Read(path), "abc");
  EXPECT_EQ(saver.Due(), std::nullopt);
  text = "abcd";
  saver.Changed(1600);
  saver.Flush();
  EXPECT_EQ(Read(path), "abcd") << "the end writes at once";
  EXPECT_EQ(RemoveLeftoverTemporaries(path), 0) << "no temporary file is left behind";
  dir.Write(".kept.txt.fivekeys-Ab12Cd", "torn");
  dir.Write(".kept.txt.fivekeys-long-name", "not ours");
  EXPECT_EQ(RemoveLeftoverTemporaries(path), 1);
}

// On its own thread a save ends as one on the caller's: the file holds the text, a change made while it
// is written is written after it, a failure is said once, and the end waits for the save under way.
TEST(TextKeepTest, ASaveOnItsOwnThreadEndsAsOneOnTheCallers) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "in");
  std::string path = (dir.Path() / "in" / "kept.txt").string();
  AnsiString text = "a";
  TTextSaver saver(path, {}, 500, [&] { return text; }, TTextSaver::TRunOn::OwnThread);
  TClock now = 0;
  // After a Tick that handed a save over: looks for its outcome as the window's timer would, giving the
  // thread real time, until the outcome is taken. The test's clock stands still meanwhile: a slow save
  // (a loaded machine, the sanitizers) would otherwise let the delay pass and the next write start at
  // once, and what the test means to write next would already be written.
  auto untilEnded = [&] {
    for (int i = 0; i < 20000 && saver.Saving(); ++i) {
      // A whole millisecond: Windows sleeps in milliseconds, and a shorter sleep there gives no time at all.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      saver.Tick(now);
    }
    ASSERT_FALSE(saver.Saving()) << "the save ended";
  };
  auto writeDue = [&] {
    ASSERT_NE(saver.Due(), std::nullopt);
    now = std::max(now, *saver.Due());
    saver.Tick(now);
    untilEnded();
  };
  saver.Changed(now);
  saver.Tick(now);
  text = "ab";
  saver.Changed(now);  // while the first save may still run: it holds "a"
  untilEnded();
  writeDue();
  EXPECT_EQ(Read(path), "ab") << "the change made meanwhile is written after it";
  EXPECT_EQ(saver.Due(), std::nullopt);

  std::filesystem::remove_all(dir.Path() / "in");
  text = "abc";
  saver.Changed(now);
  {
#ifndef _WIN32  // root's way past permissions is one of Linux's capabilities
    WithoutOverridingPermissions asAnyUser;
#endif
    writeDue();
    EXPECT_NE(saver.TakeProblem().find(path), std::string::npos) << "the failure is said";
    for (int i = 0; i < 3; ++i) {
      writeDue();
      EXPECT_EQ(saver.TakeProblem(), "") << "once";
    }
  }
  std::filesystem::create_directory(dir.Path() / "in");
  text = "abcd";
  saver.Changed(now);
  now = *saver.Due();
  saver.Tick(now);  // hands "abcd" over
  text = "abcde";
  saver.Changed(now);
  EXPECT_TRUE(saver.Flush()) << "the end waits for the save under way, then writes the last text";
  EXPECT_EQ(Read(path), "abcde");
}

}  // namespace
