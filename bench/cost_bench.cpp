// Speed of the typing-cost tool: the exact cost of 100,000 words of Russian prose (Debian's
// fortunes-ru, folded) on the shipped layout with the default dictionary, cold (every word solved and
// every listing made afresh), and one candidate's score in the layout search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Alphabet.h"
#include "DictionaryLoad.h"
#include "KeyboardGraph.h"
#include "FoldedCost.h"
#include "TextSource.h"
#include "Trie.h"
#include "TypingCost.h"
#include "WholeFile.h"

namespace {
constexpr long long kWords = 100000;

const char* Setting(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// The first kWords words of the package's files in name order, folded.
const AnsiString& Prose() {
  static const AnsiString text = [] {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Setting("FIVEKEYS_PROSE", "/usr/share/games/fortunes/ru")))
      // The .u8 names are links to the same files, and the .dat files are indexes.
      if (entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() != ".dat")
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    AnsiString all;
    long long words = 0;
    for (const std::string& f : files) {
      for (char c : FoldText(DecodeText(ReadWholeFile(f), false, f).bytes)) {
        if (words == kWords) break;
        all.push_back(c);
        words += c == ' ';
      }
    }
    return all;
  }();
  return text;
}

struct Loaded {
  KeyboardGraph keyboard;
  Loaded() {
    BuildAlphabet();
    std::string error;
    keyboard = ProbeKeyboard(Setting("FIVEKEYS_LAYOUTS", FIVEKEYS_DATA_DIR "/set.inf"), error);
    if (!error.empty()) std::abort();
    ClearDictionary();
    LoadDictionary(Setting("FIVEKEYS_DICTIONARY", FIVEKEYS_DATA_DIR "/dictionary.txt"));
  }
};

const Loaded& Setup() {
  static const Loaded loaded;
  return loaded;
}

void BM_CostOf100kWords(benchmark::State& state) {
  const KeyboardGraph& keyboard = Setup().keyboard;
  const AnsiString& text = Prose();
  const bool useList = state.range(0) != 0;
  CostRun run;
  for (auto _ : state) {
    WordListIndex list;
    TypingCost cost(keyboard, useList ? &list : nullptr);
    run = cost.Run(text, false);
    benchmark::DoNotOptimize(run.presses);
  }
  state.counters["words"] = static_cast<double>(run.words);
  state.counters["characters"] = static_cast<double>(run.characters);
  state.counters["kspc"] = double(run.presses) / run.characters;
}
BENCHMARK(BM_CostOf100kWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SearchCandidateScore(benchmark::State& state) {
  const KeyboardGraph& keyboard = Setup().keyboard;
  const AnsiString& text = Prose();
  static WordListIndex list;
  static const FoldedCost cost = FoldedCostWithList(text, list);
  long long presses = 0;
  for (auto _ : state) presses = cost.Presses(keyboard.layouts[0], true);
  state.counters["kspc"] = double(presses) / cost.Characters();
}
BENCHMARK(BM_SearchCandidateScore)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
