// The whole keystroke and the start-up of the real window, side by side with a bare Qt window of the
// same controls (BareWindow.h), each as its own process on a private Xvfb (XServer.h) with real X key
// events (KeyScript.h, ScreenProbe.h). This file holds the program's child and the parent that runs both;
// the bare window's child is screen_bare.cpp; what a child says and how it is read is ChildOutput.h, the
// tables ScreenReport.h.
//
//   screen_bench [--rounds R] [--presses P] [--starts S] [--text-mb N] [--full-dictionary]
//                [--one-word-dictionary] [--no-image] [--qt-paint-delay]
//
// Each round runs both windows once, in turns, for P Enter presses each (typing, erasing, choosing from
// the word list, with the arrow presses that reach those keys); the program runs with its game pads on,
// as it starts by default. Each start-up is a fresh process whose time runs from its fork to the window
// shown with Info filled (the bare one: shown), and to its first frame so drawn (ChildOutput.h); the
// program starts with game pads on and off, in turns with the bare window. With --qt-paint-delay the
// start-ups paint after Qt's own delay, as the installed program does, instead of at once. The figures are medians and percentiles of all rounds and their ratios; absolute
// times mean little on a shared machine. A start-up also notes the timeline's marks (Timeline.h).
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "Alphabet.h"
#include "UserFolders.h"
#include "ChildOutput.h"
#include "DictionaryLoad.h"
#include "Forms.h"
#include "KeyScript.h"
#include "LayoutFile.h"
#include "My.h"
#include "QtPlatform.h"
#include "ScreenProbe.h"
#include "ProcessStatus.h"
#include "ScreenReport.h"
#include "StdCtrls.h"
#include "Timeline.h"
#include "Trie.h"
#include "XServer.h"

namespace fs = std::filesystem;

namespace {

// ---- The child: one window, one run ----

// As the program's main does, from the data folder on.
int RunProgram(int argc, char** argv, bool keys, int presses, bool pads) {
  TimelineMark("main");
  StartLoadingData();
  TimelineMark("the load started");
  std::string problem;
  if (!CanOpenDisplay(problem)) return 1;
  TimelineMark("display checked");
  TQtPlatform platform(argc, argv, pads);
  TimelineMark("Qt started");
  Application->Initialize();
  Application->CreateForm(Form1);
  TimelineMark("window built");
  AnsiString before = Form1->Info->Caption();
  auto ready = [before] {
    QWidget* window = QApplication::activeWindow();
    return Exposed(window) && Form1->Info->Caption() != before;
  };
  if (!keys) {
    ReportStartWhen(ready, pads);
    Application->Run();
    return 1;
  }
  TScreenProbe probe(ready, Script(presses));
  probe.Start();
  Application->Run();
  PrintSamples(probe);
  std::_Exit(probe.Failed() ? 1 : 0);
}

// ---- The parent: Xvfb, the working folder, the runs, the figures ----

// The bare window is a program of its own (screen_bare.cpp).
const std::string kBareProgram = FIVEKEYS_SCREEN_BARE;

struct Options {
  int rounds = 5, presses = 100, starts = 10;
  double textMegabytes = 0;
  bool fullDictionary = false, oneWordDictionary = false;
  bool noImage = false;  // every start builds the trie from the text, as a first start does
  bool qtPaintDelay = false;  // the start-ups paint after Qt's own delay, as the installed program does
};

// Runs `program` (empty: this one) as a child in `folder` and returns its standard output.
std::string RunChild(const fs::path& folder, std::string program, std::vector<std::string> args,
                     std::int64_t& started) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  started = MonotonicNanoseconds();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    if (program.empty()) program = fs::read_symlink("/proc/self/exe");
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[65536];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

// Runs one window's child for a key run ("keys") or a start-up ("start"): the bare window is a program
// of its own, the program's windows are this one.
std::string RunWindow(const fs::path& folder, const std::string& window, const std::string& mode,
                      const std::string& presses, std::int64_t& started) {
  if (window == "bare") return RunChild(folder, kBareProgram, {mode, presses}, started);
  return RunChild(folder, "", {"--child", mode, window, presses}, started);
}

void MakeText(const fs::path& target, double megabytes) {
  std::ifstream in(FIVEKEYS_DATA_DIR "/text.txt", std::ios::binary);
  std::string piece((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (piece.empty() || piece.back() != '\n') piece += "\r\n";
  std::ofstream out(target, std::ios::binary);
  for (double written = 0; written < megabytes * 1024 * 1024; written += piece.size()) out << piece;
}

// The shipped dictionary followed by made-up words until the node pool is all but full.
void MakeFullDictionary(const fs::path& target) {
  BuildAlphabet();
  ClearDictionary();
  LoadDictionary(FIVEKEYS_DATA_DIR "/dictionary.txt");
  fs::copy_file(FIVEKEYS_DATA_DIR "/dictionary.txt", target, fs::copy_options::overwrite_existing);
  std::ofstream out(target, std::ios::binary | std::ios::app);
  std::mt19937 random(13);
  char word[12];
  while (kNodeCapacity - NodeCount > 16) {
    int length = 5 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i)
      word[i] = static_cast<char>(ToLower(IndexLetter(static_cast<unsigned char>(random() % 33))));
    word[length] = '\0';
    if (AddWord(word)) out << word << "\n";
  }
  std::printf("full dictionary: %d nodes of %d\n", NodeCount - 1, kNodeCapacity - 1);
}

int RunParent(const Options& o) {
  fs::path folder = fs::temp_directory_path() / ("screen_bench." + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(FIVEKEYS_DATA_DIR "/set.inf", folder / "set.inf");
  if (o.textMegabytes > 0)
    MakeText(folder / "text.txt", o.textMegabytes);
  else
    fs::copy_file(FIVEKEYS_DATA_DIR "/text.txt", folder / "text.txt");
  if (o.fullDictionary)
    MakeFullDictionary(folder / "dictionary.txt");
  else if (o.oneWordDictionary)
    std::ofstream(folder / "dictionary.txt") << "\xEF\xE5\xF0\xE2\xFB\xE9\n";  // "первый"
  else
    fs::create_symlink(FIVEKEYS_DATA_DIR "/dictionary.txt", folder / "dictionary.txt");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  // The trie's image stays with the run. The program writes it a few seconds after a start that built
  // the trie, longer than a start here lives: it is written here as a longer first start would.
  fs::path cache = folder / "cache";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  if (!o.noImage) {
    BuildAlphabet();
    ClearDictionary();
    StartLoadingDictionary((folder / "dictionary.txt").c_str(), UserFolder("XDG_CACHE_HOME", ".cache"));
    FinishLoadingDictionary();  // writes the image at once
  }
  // Qt paints a window a frame interval (5 ms) after it was marked dirty, with the loop asleep in
  // between; without that wait the loop's next sleep comes after the repaint, which is what is measured.
  setenv("QT_QPA_UPDATE_IDLE_TIME", "0", 1);
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) started = StartXvfb(folder / "xvfb.log");
  if (!started) {
    std::ifstream log(folder / "xvfb.log");
    std::fprintf(stderr, "screen_bench: Xvfb did not start:\n%s\n",
                 std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()).c_str());
    return 1;
  }
  Figures program, padsOff, bare;
  std::int64_t startTime = 0;
  std::string presses = std::to_string(o.presses);
  for (int r = 0; r < o.rounds; ++r)
    for (int turn = 0; turn < 2; ++turn) {
      bool programFirst = r % 2 == 0;
      bool isProgram = (turn == 0) == programFirst;
      std::string out = RunWindow(folder, isProgram ? "fivekeys" : "bare", "keys", presses, startTime);
      ParseChildOutput(out, startTime, isProgram ? program : bare);
    }
  if (o.qtPaintDelay) unsetenv("QT_QPA_UPDATE_IDLE_TIME");
  // Each window starts first, second and third in turn.
  const char* const windows[] = {"fivekeys", "fivekeys-no-pads", "bare"};
  Figures* figures[] = {&program, &padsOff, &bare};
  for (int s = 0; s < o.starts; ++s)
    for (int turn = 0; turn < 3; ++turn) {
      int w = (turn + s) % 3;
      if (o.noImage) fs::remove_all(cache);
      std::string out = RunWindow(folder, windows[w], "start", "0", startTime);
      ParseChildOutput(out, startTime, *figures[w]);
    }
  StopXvfb();
  fs::remove_all(folder);
  Report(program, bare, &padsOff);
  return program.failures + bare.failures > 0 ? 1 : 0;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--rounds") o.rounds = static_cast<int>(next());
    else if (a == "--presses") o.presses = static_cast<int>(next());
    else if (a == "--starts") o.starts = static_cast<int>(next());
    else if (a == "--text-mb") o.textMegabytes = next();
    else if (a == "--full-dictionary") o.fullDictionary = true;
    else if (a == "--one-word-dictionary") o.oneWordDictionary = true;
    else if (a == "--no-image") o.noImage = true;
    else if (a == "--qt-paint-delay") o.qtPaintDelay = true;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
    bool keys = std::strcmp(argv[2], "keys") == 0;
    int presses = std::atoi(argv[4]);
    int childArgc = 1;
    return RunProgram(childArgc, argv, keys, presses, std::strcmp(argv[3], "fivekeys-no-pads") != 0);
  }
  int status = RunParent(ParseOptions(argc, argv));
  StopXvfb();
  return status;
}
