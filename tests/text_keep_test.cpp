// Keeping the text on a POSIX file system: a file that cannot be written (said once, tried again, quiet
// when it works again), what each kind of file the path names becomes, the last save that fails, the
// lock of two programs on one file, and the window that saves as it is typed and continues a kept text.
// The format, the timing and the save's thread are in text_saver_test.cpp.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <sstream>

#include "AsAnyUser.h"
#include "AtomicFile.h"
#include "Environment.h"
#include "FileLock.h"
#include "ProgramFixture.h"
#include "TextSaver.h"

namespace {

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
      if (std::filesystem::exists(path)) {
        EXPECT_EQ(Read(path), "old") << "the file stays whole";
      }
      c.unblock(dir);
    }
    saver.Tick(*saver.Due());
    EXPECT_EQ(Read(path), "new text") << "writing works again";
    EXPECT_EQ(saver.TakeProblem(), "") << "without a word";
    EXPECT_EQ(RemoveLeftoverTemporaries(path), 0);
  }
}

struct stat StatOf(const std::string& path, bool follow = true) {
  struct stat st {};
  if (follow)
    stat(path.c_str(), &st);
  else
    lstat(path.c_str(), &st);
  return st;
}

std::string MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);  // the socket's name stays in the folder
  return path;
}

// What the save path names, and what a save leaves there. Nothing that is not a regular file is ever
// renamed over: a FIFO, a socket or a folder is refused and stays what it was.
TEST(TextKeepTest, EachKindOfFileTheSaveNamesIsWrittenAsItIs) {
  struct Kind {
    const char* why;
    std::function<std::string(TempDir&)> make;  // the save path
    bool written;
    std::function<void(TempDir&, const std::string&)> check;
  } const kinds[] = {
      {"a new file: its owner's only", [](TempDir& d) { return (d.Path() / "kept.txt").string(); }, true,
       [](TempDir&, const std::string& path) { EXPECT_EQ(StatOf(path).st_mode & 0777, 0600u); }},
      {"a 0644 file keeps its mode",
       [](TempDir& d) {
         std::string path = d.Write("kept.txt", "old text, longer than the new");
         chmod(path.c_str(), 0644);
         return path;
       },
       true, [](TempDir&, const std::string& path) { EXPECT_EQ(StatOf(path).st_mode & 0777, 0644u); }},
      {"another user's file keeps its owner where the process may give it",
       [](TempDir& d) {
         std::string path = d.Write("kept.txt", "old");
         if (geteuid() == 0) {
           EXPECT_EQ(chown(path.c_str(), 4321, 4321), 0);
         }
         return path;
       },
       true,
       [](TempDir&, const std::string& path) {
         if (geteuid() != 0) return;  // only root may give a file to another user
         EXPECT_EQ(StatOf(path).st_uid, 4321u);
         EXPECT_EQ(StatOf(path).st_gid, 4321u);
       }},
      {"a link: its target is written, the link stays a link",
       [](TempDir& d) {
         std::filesystem::create_directory(d.Path() / "real");
         d.Write("real/text.txt", "old");
         std::filesystem::create_symlink("real/text.txt", d.Path() / "kept.txt");
         return (d.Path() / "kept.txt").string();
       },
       true,
       [](TempDir& d, const std::string& path) {
         EXPECT_TRUE(S_ISLNK(StatOf(path, false).st_mode));
         EXPECT_EQ(Read((d.Path() / "real/text.txt").string()), "new");
         EXPECT_EQ(RemoveLeftoverTemporaries(path), 0) << "none beside the link or the target";
       }},
      {"a link to a link to nothing yet: the last target is made",
       [](TempDir& d) {
         std::filesystem::create_symlink("second", d.Path() / "kept.txt");
         std::filesystem::create_symlink(d.Path() / "target.txt", d.Path() / "second");
         return (d.Path() / "kept.txt").string();
       },
       true,
       [](TempDir& d, const std::string& path) {
         EXPECT_TRUE(S_ISLNK(StatOf(path, false).st_mode));
         EXPECT_EQ(Read((d.Path() / "target.txt").string()), "new");
       }},
      {"a writable file in a folder that takes no new name: written in place",
       [](TempDir& d) {
         std::string path = d.Write("kept.txt", "old text, longer than the new");
         chmod(d.Path().c_str(), 0555);
         return path;
       },
       true,
       [](TempDir& d, const std::string& path) {
         chmod(d.Path().c_str(), 0755);
         EXPECT_EQ(RemoveLeftoverTemporaries(path), 0);
       }},
      {"a FIFO", [](TempDir& d) {
         std::string path = (d.Path() / "kept.fifo").string();
         mkfifo(path.c_str(), 0600);
         return path;
       },
       false, [](TempDir&, const std::string& path) { EXPECT_TRUE(S_ISFIFO(StatOf(path).st_mode)); }},
      {"a socket", [](TempDir& d) { return MakeSocket((d.Path() / "kept.sock").string()); }, false,
       [](TempDir&, const std::string& path) { EXPECT_TRUE(S_ISSOCK(StatOf(path).st_mode)); }},
      {"a link to a FIFO: the FIFO is what counts",
       [](TempDir& d) {
         mkfifo((d.Path() / "kept.fifo").c_str(), 0600);
         std::filesystem::create_symlink("kept.fifo", d.Path() / "kept.txt");
         return (d.Path() / "kept.txt").string();
       },
       false,
       [](TempDir& d, const std::string& path) {
         EXPECT_TRUE(S_ISLNK(StatOf(path, false).st_mode));
         EXPECT_TRUE(S_ISFIFO(StatOf((d.Path() / "kept.fifo").string()).st_mode));
       }},
      {"a folder", [](TempDir& d) {
         std::filesystem::create_directory(d.Path() / "kept.txt");
         return (d.Path() / "kept.txt").string();
       },
       false, [](TempDir&, const std::string& path) { EXPECT_TRUE(std::filesystem::is_directory(path)); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.why);
    TempDir dir;
    std::string path = k.make(dir);
    std::string error;
    bool written;
    {
      WithoutOverridingPermissions asAnyUser;
      written = WriteFileAtomically(path, "new", error, TClosedFolder::WriteInPlace);  // as the saver writes
    }
    EXPECT_EQ(written, k.written) << error;
    if (written) {
      EXPECT_EQ(Read(path), "new") << "read through the path, links and all";
    } else {
      EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    k.check(dir, path);
  }
}

// A file others may map (the trie's image) is left whole in a folder that takes no new name: only a
// caller that allows it has it written in place.
TEST(TextKeepTest, OnlyACallerThatAllowsItWritesInPlace) {
  TempDir dir;
  std::string path = dir.Write("image", "mapped by another program");
  chmod(dir.Path().c_str(), 0555);
  std::string error;
  {
    WithoutOverridingPermissions asAnyUser;
    EXPECT_FALSE(WriteFileAtomically(path, "new", error));
  }
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(Read(path), "mapped by another program");
  EXPECT_NE(error, "");
}

// Devices are judged, never written: a test that wrote over /dev/null as root could replace it.
TEST(TextKeepTest, ADeviceIsNeverReplaced) {
  EXPECT_EQ(NotReplaceable("/dev/null"), "a device");
  EXPECT_EQ(NotReplaceable("/dev/zero"), "a device");
  TempDir dir;
  EXPECT_EQ(NotReplaceable(dir.Write("plain", "x")), "");
  EXPECT_EQ(NotReplaceable((dir.Path() / "missing").string()), "");
  EXPECT_EQ(NotReplaceable(dir.Path().string()), "a folder");
}

// The end's save fails: the text goes to a dated file of its own in the first folder that takes it,
// in the file's format, and the message names both files.
TEST(TextKeepTest, TheLastSaveThatFailsGoesToAFileOfItsOwn) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "in");
  std::string path = (dir.Path() / "in" / "kept.txt").string();
  AnsiString text = Ansi("старый\r\n");
  TTextSaver saver(path, {TTextEncoding::Utf8, false}, 500, [&] { return text; });
  std::filesystem::create_directory(dir.Path() / "rescue");
  const std::vector<std::string> folders = {(dir.Path() / "missing").string(), (dir.Path() / "rescue").string()};
  saver.Changed(0);
  EXPECT_EQ(saver.Finish(folders), "") << "a sound file: nothing to say";
  EXPECT_EQ(Read(path), "старый\n");

  text = Ansi("старый\r\nновый");
  saver.Changed(100);
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);  // the save path became a folder
  std::string said = saver.Finish(folders);
  EXPECT_NE(said.find(path), std::string::npos) << said;
  std::vector<std::filesystem::path> rescued;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "rescue")) rescued.push_back(entry.path());
  ASSERT_EQ(rescued.size(), 1u) << "one file in the folder that took it";
  EXPECT_NE(said.find(rescued[0].string()), std::string::npos) << said;
  EXPECT_EQ(rescued[0].filename().string().rfind("kept-", 0), 0u) << rescued[0];
  EXPECT_EQ(rescued[0].extension(), ".txt");
  EXPECT_EQ(Read(rescued[0].string()), "старый\nновый") << "UTF-8 and LF, as the file was";
  EXPECT_TRUE(std::filesystem::is_empty(path)) << "nothing was put into the folder";

  std::string nowhere = saver.Finish({(dir.Path() / "missing").string()});
  EXPECT_NE(nowhere.find("lost"), std::string::npos) << "no folder took it, and that is said: " << nowhere;
}

// One running program at a time holds a file's lock; a lock file left by one that died counts for nothing.
TEST(TextKeepTest, OneProgramAtATimeHoldsAFilesLock) {
  TempDir dir;
  std::string path = (dir.Path() / "kept.txt").string();
  {
    TFileLock first(path);
    EXPECT_EQ(first.State(), TFileLock::TState::Held);
    EXPECT_EQ(first.LockPath(), path + ".lock");
    TFileLock second(path);
    EXPECT_EQ(second.State(), TFileLock::TState::Taken);
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".lock")) << "given back and removed";
  dir.Write("kept.txt.lock", "");  // as a program killed while it saved leaves it
  EXPECT_EQ(TFileLock(path).State(), TFileLock::TState::Held);

  std::filesystem::create_symlink("kept.txt", dir.Path() / "link.txt");
  TFileLock byName(path);
  EXPECT_EQ(TFileLock((dir.Path() / "link.txt").string()).State(), TFileLock::TState::Taken)
      << "a link to the file is the same file";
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

namespace {

// A continued text is the file's text as it was, last line end or none, and then what was typed.
TEST_F(KeptWindowTest, AContinuedTextGetsNoLineEndNobodyTyped) {
  struct Case {
    const char* why;
    std::string textTxt;
    std::optional<std::string> kept;  // the kept file before the start; nullopt: none yet
    bool continueText;
    std::string saved;                // code page 1251 bytes, as the file holds them
  } const cases[] = {
      {"text.txt without a last line end, continued", "x", std::nullopt, true, "xм"},
      {"text.txt with one, continued", "x\n", std::nullopt, true, "x\nм"},
      {"text.txt of CR LF lines without a last one", "x\r\ny", std::nullopt, true, "x\r\nyм"},
      {"a kept file without a last line end", "other\n", std::string("y"), true, "yм"},
      {"a kept file with an empty last line", "other\n", std::string("y\n\n"), true, "y\n\nм"},
      {"not continued: text.txt's lines, each with its end, as always", "x", std::string("y"), false, "x\nм"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir keep;
    std::string path = (keep.Path() / "kept.txt").string();
    if (c.kept) keep.Write("kept.txt", *c.kept);
    Start(Files{.text = c.textTxt}, [&] { Form1->Keep = {path, 500, c.continueText}; });
    Click("м");
    Form1->FinishText();
    EXPECT_EQ(Read(path), Ansi(c.saved));
    Stop();
  }
}

// The program's own kept text (save = auto) is nobody's data file: it starts empty, not as text.txt's
// demo, and is UTF-8 from the start on, a code page 1251 one of an earlier version rewritten at once.
TEST_F(KeptWindowTest, TheOwnKeptTextStartsEmptyAndIsWrittenInUtf8) {
  struct Case {
    const char* why;
    std::optional<std::string> kept;  // the file's bytes before the start; nullopt: none yet
    bool continueText;
    std::string shown;                // the editor's text at the start, UTF-8
    std::string atStart;              // the file's bytes when the program ends with nothing typed
    std::string saved;                // and after "м" is typed
  } const cases[] = {
      {"a first start: empty, not the demo", std::nullopt, true, "", "", "м"},
      {"not continued: empty too", Ansi("y\r\n"), false, "", Ansi("y\r\n"), "м"},
      {"an earlier version's code page 1251 text is UTF-8 at once", Ansi("Мир\r\n"), true, "Мир\r\n",
       "Мир\r\n", "Мир\r\nм"},
      {"a UTF-8 text goes on as it is", std::string("Мир"), true, "Мир", "Мир", "Мирм"},
      {"one with its mark keeps it", std::string("\xEF\xBB\xBFМир\n"), true, "Мир\r\n", "\xEF\xBB\xBFМир\n",
       "\xEF\xBB\xBFМир\nм"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir keep;
    std::string path = (keep.Path() / "text.txt").string();
    if (c.kept) keep.Write("text.txt", *c.kept);
    Start(Files{.text = std::string("Демо\n")}, [&] { Form1->Keep = {path, 500, c.continueText, true}; });
    EXPECT_EQ(Text(), c.shown);
    Form1->FinishText();
    EXPECT_EQ(Read(path), c.atStart);
    Click("м");
    Form1->FinishText();
    EXPECT_EQ(Read(path), c.saved);
    Stop();
  }
  // A file named by --save keeps what it was: code page 1251 stays code page 1251.
  TempDir keep;
  std::string path = keep.Write("kept.txt", Ansi("Мир\r\n"));
  Start(Files{.text = std::string("Демо\n")}, [&] { Form1->Keep = {path, 500, true}; });
  Click("м");
  Form1->FinishText();
  EXPECT_EQ(Read(path), Ansi("Мир\r\nм"));
}

// Another program keeps its text in the file: this one says so once and keeps its own text beside it.
TEST_F(KeptWindowTest, ASecondProgramOnOneFileKeepsItsTextApart) {
  TempDir keep;
  std::string path = keep.Write("kept.txt", "first's text");
  TFileLock first(path);
  Start(Files{.text = std::string("x\n")}, [&] { Form1->Keep = {path, 500, false}; });
  std::string apart = Form1->SavedIn();
  EXPECT_NE(apart, path);
  EXPECT_EQ(std::filesystem::path(apart).parent_path(), keep.Path()) << "beside it";
  EXPECT_EQ(std::filesystem::path(apart).filename().string().rfind("kept-", 0), 0u) << apart;
  ASSERT_EQ(ShownErrors().size(), 1u);
  EXPECT_NE(ShownErrors()[0].find(path), std::string::npos) << ShownErrors()[0];
  EXPECT_NE(ShownErrors()[0].find(apart), std::string::npos) << ShownErrors()[0];
  Click("м");
  Form1->FinishText();
  EXPECT_EQ(Form1->KeepFailure, "");
  EXPECT_EQ(Read(path), "first's text") << "the first program's file is left to it";
  EXPECT_EQ(Read(apart), Ansi("x\nм"));
  Stop();

  Start(Files{.text = std::string("x\n")}, [&] { Form1->Keep = {path, 500, false}; });
  std::string unused = Form1->SavedIn();
  Form1->FinishText();
  EXPECT_FALSE(std::filesystem::exists(unused)) << "nothing typed, nothing saved: no empty file is left beside";
}

// The end's save fails: the text is in a file of its own in the data folder, and the program says where.
TEST_F(KeptWindowTest, TheLastSaveThatFailsIsKeptInTheDataFolder) {
  TempDir keep, data;
  Environment dataHome("XDG_DATA_HOME", data.Path().string());
  std::string path = (keep.Path() / "kept.txt").string();
  Start(Files{.text = std::string("x\n")}, [&] { Form1->Keep = {path, 60000, false}; });
  Click("м");
  Click("а");
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  Form1->FinishText();
  const std::string& said = Form1->KeepFailure;
  EXPECT_NE(said.find(path), std::string::npos) << said;
  std::vector<std::filesystem::path> rescued;
  for (const auto& entry : std::filesystem::directory_iterator(data.Path() / "fivekeys")) rescued.push_back(entry.path());
  ASSERT_EQ(rescued.size(), 1u);
  EXPECT_NE(said.find(rescued[0].string()), std::string::npos) << said;
  EXPECT_EQ(Read(rescued[0].string()), Ansi("x\nма"));
  EXPECT_FALSE(std::filesystem::exists(path + ".lock")) << "the lock went with the end";
}

}  // namespace
