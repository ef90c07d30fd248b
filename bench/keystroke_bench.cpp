// One keystroke of the whole program: the click of a key runs the action, selects the current word,
// lists its completions and refills the Qt list. The real main window, on Qt's offscreen platform,
// with the shipped data files and the default dictionary (with the predicting cursor and without). Also
// the start-up and its memory, and the
// keystroke while the text is kept in a file, with a large text beside an empty one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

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
#include "ShownKey.h"
#include "Trie.h"

namespace {

void StartWindow(const TForm1::KeepText& keep = {}, bool predict = false) {
  ClearDictionary();
  Form1 = new TForm1;
  Form1->Keep = keep;
  Form1->Predict.cursor = predict;
  Form1->Show();
  Form1->Activate();
}

void StopWindow() {
  delete Form1;
  Form1 = nullptr;
}

// Argument 1: with the predicting cursor, which after each typing click moves the focus to the likeliest
// next key; 0: without, as the program is by default.
void BM_Keystroke(benchmark::State& state) {
  StartWindow({}, state.range(0) != 0);
  const KeyRole typing = KeyRole::Character, erase = KeyRole::Erase;
  MButton* keys[] = {ShownKey(typing, "п"), ShownKey(typing, "р"), ShownKey(typing, "о"), ShownKey(erase), ShownKey(erase), ShownKey(erase)};
  for (auto _ : state)
    for (MButton* k : keys) k->Click();
  state.SetItemsProcessed(state.iterations() * 6);
  state.counters["listed"] = Form1->WORDS->Items()->Count();
  StopWindow();
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A keystroke while the text is kept in a file: the click, then the loop runs the save it made due
// (the save delay is 0, so every key is saved, as at a person's pace with the default delay). The kept
// text is continued: first argument 0 an empty one, 5 a text of 5 MB in an LF file. A second argument
// of 0 puts the save a minute off, so the keys run with the same text and no save.
void BM_KeystrokeSaved(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fivekeys-keystroke-bench";
  std::filesystem::create_directories(folder);
  const std::string kept = (folder / "kept.txt").string();
  {
    std::ofstream out(kept, std::ios::binary | std::ios::trunc);
    const AnsiString line = Ansi("мама мыла раму, а папа читал газету\n");
    for (std::size_t size = 0; size < static_cast<std::size_t>(state.range(0)) << 20; size += line.size()) out << line;
  }
  StartWindow({kept, state.range(1) ? 0 : 60000, true});
  const KeyRole typing = KeyRole::Character, erase = KeyRole::Erase;
  MButton* keys[] = {ShownKey(typing, "п"), ShownKey(typing, "р"), ShownKey(typing, "о"), ShownKey(erase), ShownKey(erase), ShownKey(erase)};
  for (auto _ : state)
    for (MButton* k : keys) {
      k->Click();
      QCoreApplication::processEvents();
    }
  state.SetItemsProcessed(state.iterations() * 6);
  state.counters["textMB"] = Form1->TEXT->Text().size() / 1048576.0;
  StopWindow();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_KeystrokeSaved)->ArgsProduct({{0, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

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
