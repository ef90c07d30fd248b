// The spoken echo's cost, in the real window on Qt's offscreen platform with the shipped data files and a
// private speech service that records each text it gets (tests/SpeechService.h):
//   - from the space that ends a word (echo = word) to the service's output module running for it, by
//     the wall clock on both sides: the press's time here, the module's `date` there;
//   - the space's key press itself with the echo on, beside the same press with the echo off, in rounds
//     that alternate in one run, so the shared machine's noise falls on both alike.
// Usage: speech_bench [WORDS_PER_ROUND [ROUNDS]]  (default 20 × 10: 200 presses each way)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Ansi.h"
#include "DictionaryLoad.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "My.h"
#include "QtPlatform.h"
#include "ShownKey.h"
#include "SpeechDispatcher.h"
#include "SpeechService.h"
#include "TempDir.h"
#include "Trie.h"

namespace {

using Clock = std::chrono::steady_clock;

void StartWindow(TEcho echo) {
  ClearDictionary();
  Form1 = new TForm1;
  Form1->Echo = echo;
  if (echo != TEcho::Off) Form1->Speech = OpenSpeechDispatcher({});
  Form1->Show();
  Form1->Activate();
}

void StopWindow() {
  delete Form1;
  Form1 = nullptr;
}

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Round {
  std::vector<double> pressMs;    // the space's Click, on the steady clock
  std::vector<double> arrivedMs;  // press to the service's record, by the wall clock (echo on only)
};

// Types "да " `words` times; with the echo on, each space waits for its word to be recorded.
Round TypeRound(TEcho echo, int words, const TestSpeechService& service) {
  StartWindow(echo);
  MButton* d = ShownKey(KeyRole::Character, "д");
  MButton* a = ShownKey(KeyRole::Character, "а");
  MButton* space = ShownKey(KeyRole::Character, " ");
  Round round;
  for (int i = 0; i < words; ++i) {
    d->Click();
    a->Click();
    std::size_t before = service.Spoken().size();
    double wall = WallSeconds();
    Clock::time_point start = Clock::now();
    space->Click();
    round.pressMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (echo != TEcho::Off && service.WaitFor(before + 1))
      round.arrivedMs.push_back((service.Spoken()[before].when - wall) * 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  StopWindow();
  return round;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

void Report(const char* what, const std::vector<double>& v) {
  std::printf("%-36s n=%4zu  median %8.3f ms  p99 %8.3f ms\n", what, v.size(), Percentile(v, 0.5),
              Percentile(v, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  int words = argc > 1 ? std::atoi(argv[1]) : 20;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
  TempDir folder;
  TestSpeechService service(folder.Path());
  if (!service.Start()) {
    std::fprintf(stderr, "speech_bench: speech-dispatcher cannot start\n");
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TQtPlatform platform(argc, argv);
  std::filesystem::current_path(FIVEKEYS_DATA_DIR);
  TypeRound(TEcho::Word, 2, service);  // the service's module starts at its first text
  std::vector<double> on, off, arrived;
  for (int r = 0; r < rounds; ++r) {
    Round withEcho = TypeRound(TEcho::Word, words, service);
    Round without = TypeRound(TEcho::Off, words, service);
    on.insert(on.end(), withEcho.pressMs.begin(), withEcho.pressMs.end());
    arrived.insert(arrived.end(), withEcho.arrivedMs.begin(), withEcho.arrivedMs.end());
    off.insert(off.end(), without.pressMs.begin(), without.pressMs.end());
  }
  Report("space -> service's record (echo on)", arrived);
  Report("space key press, echo = word", on);
  Report("space key press, echo = off", off);
  std::printf("press ratio on/off: median %.2f, p99 %.2f\n", Percentile(on, 0.5) / Percentile(off, 0.5),
              Percentile(on, 0.99) / Percentile(off, 0.99));
  return 0;
}
