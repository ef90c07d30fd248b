// One keystroke of the whole program: the click of a key runs the action, selects the current word,
// lists its completions and refills the Qt list. The real main window, on Qt's offscreen platform,
// with the shipped data files and the default dictionary. Also the start-up and its memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Ansi.h"
#include "DictionaryLoad.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "My.h"
#include "ProcessStatus.h"
#include "QtPlatform.h"
#include "Trie.h"

namespace {

void StartWindow() {
  ClearDictionary();
  Form1 = new TForm1;
  Form1->Show();
  Form1->Activate();
}

void StopWindow() {
  delete Form1;
  Form1 = nullptr;
}

// The shown layout's key of that role; for a character key, the one that types `types`.
MButton* Key(KeyRole role, const char* types = "") {
  const AnsiString ch = Ansi(types);
  Mat* m = KeyboardGroup->layouts[KeyboardGroup->current];
  for (auto& row : m->keys)
    for (MButton* k : row)
      if (k && k->role == role && (role != KeyRole::Character || AnsiString(1, k->ch) == ch)) return k;
  return nullptr;
}

void BM_Keystroke(benchmark::State& state) {
  StartWindow();
  const KeyRole typing = KeyRole::Character, erase = KeyRole::Erase;
  MButton* keys[] = {Key(typing, "п"), Key(typing, "р"), Key(typing, "о"), Key(erase), Key(erase), Key(erase)};
  for (auto _ : state)
    for (MButton* k : keys) k->Click();
  state.SetItemsProcessed(state.iterations() * 6);
  state.counters["listed"] = Form1->WORDS->Items()->Count();
  StopWindow();
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    StartWindow();
    state.PauseTiming();
    state.counters["nodes"] = NodeCount - 1;
    state.counters["residentMB"] = StatusKilobytes("VmRSS") / 1024.0;
    StopWindow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TQtPlatform platform(argc, argv);
  std::filesystem::current_path(FIVEKEYS_DATA_DIR);  // the program reads its files from its folder
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
