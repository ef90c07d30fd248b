// The whole keystroke and the start-up of the real window, side by side with a bare Qt window of the
// same controls (BareWindow.h), each as its own process on a private Xvfb with real X key events.
//
//   screen_bench [--rounds R] [--presses P] [--starts S] [--text-mb N] [--full-dictionary]
//
// Each round runs both windows once, in turns, for P Enter presses each (typing, erasing, choosing from
// the word list, with the arrow presses that reach those keys); each start-up is a fresh process whose
// time runs from its fork to the window shown with Info filled (the bare one: shown). The figures are
// medians and percentiles of all rounds and their ratios; absolute times mean little on a shared machine.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Alphabet.h"
#include "Ansi.h"
#include "BareWindow.h"
#include "Forms.h"
#include "LayoutFile.h"
#include "My.h"
#include "ProcessStatus.h"
#include "QtPlatform.h"
#include "ScreenProbe.h"
#include "StdCtrls.h"
#include "Trie.h"

#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

// ---- The key script: the same for both windows ----

const char* const kWords[] = {"про", "пол", "кот", "мир", "дом", "вод", "сто", "гор", "рук", "нов"};

class TScriptWriter {
 public:
  TScriptWriter(const LayoutEntry& layout, int layoutCount)
      : keys_(layout.keys), cols_(layout.cols), layoutCount_(layoutCount) {
    int total = static_cast<int>(keys_.size()) + layoutCount + 3;
    lastRow_ = (total - 1) / cols_;
  }

  std::vector<KeyStep> Write(int enterPresses) {
    for (int i = 0; enters_ < enterPresses; ++i) {
      AnsiString word = Ansi(kWords[i % std::size(kWords)]);
      for (char c : word) Click(static_cast<int>(keys_.find(c)));
      int length = static_cast<int>(keys_.size());
      switch (i % 3) {
        case 0:  // erase two letters
          Click(length + layoutCount_ - 1);
          Enter();
          break;
        case 1:  // into the word list, down a few, choose
          Click(length + layoutCount_ + 1);
          for (int d = 0; d < 1 + i % 4; ++d) Key(XK_Down, "arrow");
          Enter();
          break;
        default: break;
      }
      Click(static_cast<int>(keys_.find(' ')));
    }
    return steps_;
  }

 private:
  void Key(unsigned long keysym, const char* kind) {
    steps_.push_back({keysym, true, kind});
    steps_.push_back({keysym, false, "release"});
  }
  void Enter() {
    Key(XK_Return, "enter");
    ++enters_;
  }
  // Moves the focus to the key with that index and clicks it. The moves never wrap, and leave the last
  // row only upwards, so they never cross the empty cells after the last key.
  void Click(int index) {
    int row = index / cols_, col = index % cols_;
    auto vertical = [&] {
      for (; row_ < row; ++row_) Key(XK_Down, "arrow");
      for (; row_ > row; --row_) Key(XK_Up, "arrow");
    };
    auto horizontal = [&] {
      for (; col_ < col; ++col_) Key(XK_Right, "arrow");
      for (; col_ > col; --col_) Key(XK_Left, "arrow");
    };
    if (row_ == lastRow_) {
      vertical();
      horizontal();
    } else {
      horizontal();
      vertical();
    }
    Enter();
  }

  AnsiString keys_;
  int cols_, layoutCount_, lastRow_;
  int row_ = 0, col_ = 0, enters_ = 0;
  std::vector<KeyStep> steps_;
};

std::vector<KeyStep> Script(int enterPresses) {
  LayoutFile file = ReadLayoutFile("set.inf", 10000, 10000);  // the shipped file: no size is too small
  if (file.layouts.empty()) return {};
  return TScriptWriter(file.layouts[0], static_cast<int>(file.layouts.size())).Write(enterPresses);
}

// ---- The child: one window, one run ----

bool Exposed(QWidget* window) {
  return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

// Says when the loop first sleeps with the window shown and ready, and ends the process there.
void ReportStartWhen(std::function<bool()> ready) {
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [ready] {
    if (!ready()) return;
    std::printf("ready %lld %ld\n", static_cast<long long>(MonotonicNanoseconds()), StatusKilobytes("VmHWM"));
    std::fflush(stdout);
    std::_Exit(0);
  });
}

void PrintSamples(const TScreenProbe& probe) {
  for (const KeySample& s : probe.Samples()) {
    std::printf("sample %s %lld %d %ld", s.kind, static_cast<long long>(s.nanoseconds), s.widgetsPainted,
                s.pixelsPainted);
    for (const auto& [name, count] : s.paintedClasses)
      std::printf(" %s=%d=%ld", name.c_str(), count, s.classPixels.at(name));
    std::printf("\n");
  }
  std::printf("failed %d\n", probe.Failed() ? 1 : 0);
  std::fflush(stdout);
}

int RunProgram(int argc, char** argv, bool keys, int presses) {
  StartLoadingData();  // as the program's main does
  TQtPlatform platform(argc, argv);
  Application->Initialize();
  Application->CreateForm(Form1);
  AnsiString before = Form1->Info->Caption();
  auto ready = [before] {
    QWidget* window = QApplication::activeWindow();
    return Exposed(window) && Form1->Info->Caption() != before;
  };
  if (!keys) {
    ReportStartWhen(ready);
    Application->Run();
    return 1;
  }
  TScreenProbe probe(ready, Script(presses));
  probe.Start();
  Application->Run();
  PrintSamples(probe);
  std::_Exit(probe.Failed() ? 1 : 0);
}

int RunBare(int argc, char** argv, bool keys, int presses) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setStyle("windows");
  int dpi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  TBareWindow bare(ReadLayoutFile("set.inf", 10000, 10000), dpi);
  if (keys) {
    bare.LoadText("text.txt");
    bare.LoadWords("dictionary.txt");
  }
  bare.Window()->show();
  bare.Window()->activateWindow();
  QWidget* window = bare.Window();
  if (!keys) {
    ReportStartWhen([window] { return Exposed(window); });
    return app.exec();
  }
  TScreenProbe probe([window] { return Exposed(window) && window->isActiveWindow(); }, Script(presses));
  probe.Start();
  app.exec();
  PrintSamples(probe);
  std::_Exit(probe.Failed() ? 1 : 0);
}

// ---- The parent: Xvfb, the working folder, the runs, the figures ----

struct Options {
  int rounds = 5, presses = 100, starts = 10;
  double textMegabytes = 0;
  bool fullDictionary = false;
};

pid_t xvfb = 0;

void StopXvfb() {
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    xvfb = 0;
  }
}

bool StartXvfb(const fs::path& log) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(errors, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-noreset", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The number comes with a line feed, perhaps in a write of its own: closing the pipe before that
  // arrives would fail the server's write, and the server with it.
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (c != '\n' || number.empty()) return StopXvfb(), false;
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  if (WaitForXServer()) return true;
  StopXvfb();
  return false;
}

// Runs this program as a child in `folder` and returns its standard output.
std::string RunChild(const fs::path& folder, std::vector<std::string> args, std::int64_t& started) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  started = MonotonicNanoseconds();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    if (chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    std::string self = fs::read_symlink("/proc/self/exe");
    argv.push_back(self.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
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

struct Figures {
  std::map<std::string, std::vector<double>> milliseconds;  // by kind
  std::map<std::string, std::vector<int>> painted;
  std::map<std::string, std::vector<double>> pixels;
  std::map<std::string, std::map<std::string, long>> classes, classPixels;
  std::vector<double> startMilliseconds, peakMegabytes;
  int failures = 0;
};

void Parse(const std::string& out, std::int64_t started, Figures& f) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "sample") {
      std::string kind, entry;
      long long ns = 0;
      int painted = 0;
      long pixels = 0;
      in >> kind >> ns >> painted >> pixels;
      f.milliseconds[kind].push_back(ns / 1e6);
      f.painted[kind].push_back(painted);
      f.pixels[kind].push_back(static_cast<double>(pixels));
      while (in >> entry) {
        auto eq = entry.find('=');
        auto eq2 = entry.find('=', eq + 1);
        std::string name = entry.substr(0, eq);
        f.classes[kind][name] += std::atol(entry.c_str() + eq + 1);
        f.classPixels[kind][name] += std::atol(entry.c_str() + eq2 + 1);
      }
    } else if (tag == "ready") {
      long long ns = 0;
      long kb = 0;
      in >> ns >> kb;
      f.startMilliseconds.push_back((ns - started) / 1e6);
      f.peakMegabytes.push_back(kb / 1024.0);
    } else if (tag == "failed") {
      int failed = 0;
      in >> failed;
      f.failures += failed;
    }
  }
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

template <class T>
double Mean(const std::vector<T>& v) {
  double sum = 0;
  for (int x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Widgets and thousands of pixels painted per event by their class, as "QGroupBox 0.74/3.1".
std::string ByClass(const Figures& f, const std::string& kind) {
  std::string out;
  auto classes = f.classes.find(kind);
  if (classes == f.classes.end()) return out;
  double events = static_cast<double>(f.painted.at(kind).size());
  for (const auto& [name, count] : classes->second) {
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.2f/%.1f", out.empty() ? "" : ", ", name.c_str(), count / events,
                  f.classPixels.at(kind).at(name) / events / 1000);
    out += part;
  }
  return out;
}

void Report(const Figures& program, const Figures& bare) {
  const char* kinds[] = {"enter", "arrow", "release"};
  std::printf("\n| Key events | n | fivekeys median / p90 / p99 ms | bare median / p90 / p99 ms | ratios |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const char* kind : kinds) {
    auto p = program.milliseconds.find(kind);
    auto b = bare.milliseconds.find(kind);
    if (p == program.milliseconds.end() || b == bare.milliseconds.end()) continue;
    double pm[3], bm[3], ps[3] = {0.5, 0.9, 0.99};
    for (int i = 0; i < 3; ++i) pm[i] = Percentile(p->second, ps[i]), bm[i] = Percentile(b->second, ps[i]);
    std::printf("| %s | %zu | %.2f / %.2f / %.2f | %.2f / %.2f / %.2f | %.2f / %.2f / %.2f |\n", kind,
                p->second.size(), pm[0], pm[1], pm[2], bm[0], bm[1], bm[2], pm[0] / bm[0], pm[1] / bm[1],
                pm[2] / bm[2]);
  }
  std::printf(
      "\n| Painted per event, mean | widgets: fivekeys | bare | kpixels: fivekeys | bare "
      "| widgets/kpixels by class: fivekeys; bare |\n|---|---|---|---|---|---|\n");
  for (const char* kind : kinds) {
    auto p = program.painted.find(kind);
    auto b = bare.painted.find(kind);
    if (p == program.painted.end() || b == bare.painted.end()) continue;
    std::printf("| %s | %.2f | %.2f | %.1f | %.1f | %s; %s |\n", kind, Mean(p->second), Mean(b->second),
                Mean(program.pixels.at(kind)) / 1000, Mean(bare.pixels.at(kind)) / 1000,
                ByClass(program, kind).c_str(), ByClass(bare, kind).c_str());
  }
  if (!program.startMilliseconds.empty() && !bare.startMilliseconds.empty()) {
    double ps = Percentile(program.startMilliseconds, 0.5), bs = Percentile(bare.startMilliseconds, 0.5);
    double pm = Percentile(program.peakMegabytes, 0.5), bm = Percentile(bare.peakMegabytes, 0.5);
    std::printf("\n| Start-up, n = %zu | fivekeys | bare | ratio |\n|---|---|---|---|\n",
                program.startMilliseconds.size());
    std::printf("| to the window shown (fivekeys: Info filled), median ms | %.1f | %.1f | %.2f |\n", ps, bs,
                ps / bs);
    std::printf("| peak resident memory there, median MiB | %.1f | %.1f | %.2f |\n", pm, bm, pm / bm);
  }
  if (program.failures + bare.failures > 0)
    std::printf("\nruns that lost a key: fivekeys %d, bare %d\n", program.failures, bare.failures);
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
  else
    fs::create_symlink(FIVEKEYS_DATA_DIR "/dictionary.txt", folder / "dictionary.txt");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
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
  Figures program, bare;
  std::int64_t startTime = 0;
  std::string presses = std::to_string(o.presses);
  for (int r = 0; r < o.rounds; ++r)
    for (int turn = 0; turn < 2; ++turn) {
      bool programFirst = r % 2 == 0;
      bool isProgram = (turn == 0) == programFirst;
      const char* window = isProgram ? "fivekeys" : "bare";
      std::string out = RunChild(folder, {"--child", "keys", window, presses}, startTime);
      Parse(out, startTime, isProgram ? program : bare);
    }
  for (int s = 0; s < o.starts; ++s)
    for (int turn = 0; turn < 2; ++turn) {
      bool isProgram = (turn == 0) == (s % 2 == 0);
      const char* window = isProgram ? "fivekeys" : "bare";
      std::string out = RunChild(folder, {"--child", "start", window, "0"}, startTime);
      Parse(out, startTime, isProgram ? program : bare);
    }
  StopXvfb();
  fs::remove_all(folder);
  Report(program, bare);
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
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
    bool keys = std::strcmp(argv[2], "keys") == 0;
    int presses = std::atoi(argv[4]);
    int childArgc = 1;
    return std::strcmp(argv[3], "bare") == 0 ? RunBare(childArgc, argv, keys, presses)
                                              : RunProgram(childArgc, argv, keys, presses);
  }
  int status = RunParent(ParseOptions(argc, argv));
  StopXvfb();
  return status;
}
