// Keeping the text: the file's bytes in the format text.txt had, the save's timing on its own clock,
// a file that cannot be written (said once, tried again, quiet when it works again), and the window
// that saves as it is typed and continues a kept text.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "AtomicFile.h"
#include "ProgramFixture.h"
#include "TextSaver.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// Root writes into a read-only folder; for the length of the object it cannot, as any user cannot.
class WithoutOverridingPermissions {
 public:
  WithoutOverridingPermissions() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutOverridingPermissions() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

struct Blocked {
  const char* why;
  std::function<void(TempDir&)> block, unblock;
};

TEST(TextKeepTest, AFileThatCannotBeWrittenIsSaidOnceAndTriedAgain) {
  std::signal(SIGXFSZ, SIG_IGN);  // as the program does when it saves
  const Blocked cases[] = {
      // A writable file in a read-only folder is written in place (WriteFileAtomically), so both are.
      {"a read-only folder", [](TempDir& d) {
         chmod((d.Path() / "kept.txt").c_str(), 0444);
         chmod(d.Path().c_str(), 0555);
       },
       [](TempDir& d) {
         chmod(d.Path().c_str(), 0755);
         chmod((d.Path() / "kept.txt").c_str(), 0600);
       }},
      {"a missing folder", [](TempDir& d) { std::filesystem::remove_all(d.Path() / "in"); },
       [](TempDir& d) { std::filesystem::create_directory(d.Path() / "in"); }},
      {"a full disk: a file-size limit", [](TempDir&) {
         rlimit limit{3, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       [](TempDir&) {
         rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
  };
  for (const Blocked& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "in");
    std::string path = (dir.Path() / "in" / "kept.txt").string();
    if (std::string(c.why) == "a read-only folder") path = (dir.Path() / "kept.txt").string();
    AnsiString text = "old";
    TTextSaver saver(path, {}, 500, [&] { return text; });
    saver.Changed(0);
    saver.Tick(0);
    ASSERT_EQ(Read(path), "old");
    text = "new text";
    {
      WithoutOverridingPermissions asAnyUser;
      c.block(dir);
      saver.Changed(1000);
      saver.Tick(1000);
      std::string problem = saver.TakeProblem();
      EXPECT_NE(problem.find(path), std::string::npos) << problem;
      for (TClock t = 1000; t < 10000; t += 500) {
        saver.Changed(t);
        saver.Tick(t);
        EXPECT_EQ(saver.TakeProblem(), "") << "said once, not once per press";
      }
      EXPECT_NE(saver.Due(), std::nullopt) << "it keeps trying";
      if (std::filesystem::exists(path)) EXPECT_EQ(Read(path), "old") << "the file stays whole";
      c.unblock(dir);
    }
    saver.Tick(*saver.Due());
    EXPECT_EQ(Read(path), "new text") << "writing works again";
    EXPECT_EQ(saver.TakeProblem(), "") << "without a word";
    EXPECT_EQ(RemoveLeftoverTemporaries(path), 0);
  }
}

// The window saves as it is typed, on its timer, and a start with continue shows the kept text.
class KeptWindowTest : public ProgramTest {};

TEST_F(KeptWindowTest, TheWindowSavesAsItIsTypedAndContinuesAKeptText) {
  TempDir keep;
  std::string path = (keep.Path() / "kept.txt").string();
  keep.Write(".kept.txt.fivekeys-XyZ123", "torn");
  auto keepIt = [&] { Form1->Keep = {path, 500, true}; };
  Start(Files{.text = std::string("x\r\n")}, keepIt);  // CR LF, code page 1251
  EXPECT_FALSE(std::filesystem::exists(keep.Path() / ".kept.txt.fivekeys-XyZ123")) << "the leftover went";
  Click("м");
  Click("а");
  EXPECT_EQ(Form1->FinishText(), "x\nма");
  EXPECT_EQ(Read(path), Ansi("x\r\nма")) << "as text.txt was: code page 1251, CR LF";
  Stop();

  Start(Files{.text = std::string("другой\n")});
  EXPECT_EQ(Text(), "другой\r\n") << "no Keep: text.txt, as always";
  Stop();
  EXPECT_EQ(Read(path), Ansi("x\r\nма")) << "and the kept file is left alone";
  Start(Files{.text = std::string("другой\n")}, keepIt);
  EXPECT_EQ(Text(), "x\r\nма") << "continued from the kept file, not text.txt, where it was left";
  EXPECT_EQ(Form1->TEXT->SelStart(), static_cast<int>(Form1->TEXT->Text().size())) << "the caret at its end";
}

}  // namespace
