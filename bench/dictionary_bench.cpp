// Loading the default dictionary and listing completions, measured against libmarisa's predictive
// search over the same keys (each line's word, lower case) with the same limit of 100 results.
// The dictionary's path: the first argument that is not a benchmark flag, else $FIVEKEYS_DICTIONARY,
// else data/dictionary.txt of the source tree.
#include <benchmark/benchmark.h>
#include <marisa.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Alphabet.h"
#include "BenchDictionary.h"
#include "Ansi.h"
#include "Completion.h"
#include "DictionaryLoad.h"
#include "Strings.h"
#include "TextReader.h"
#include "Trie.h"
#include "TrieImage.h"

namespace {

std::string DictionaryPath = FIVEKEYS_DEFAULT_DICTIONARY;

// The prefixes of the listing benchmarks, by argument: empty, one letter, three letters, a whole word.
const char* const kPrefixes[] = {"", "п", "про", "программа"};

const AnsiString& Prefix(const benchmark::State& state) {
  static const std::vector<AnsiString> prefixes = [] {
    std::vector<AnsiString> ansi;
    for (const char* p : kPrefixes) ansi.push_back(Ansi(p));
    return ansi;
  }();
  return prefixes[static_cast<std::size_t>(state.range(0))];
}

void LoadTrie() {
  ClearDictionary();
  LoadDictionary(DictionaryPath.c_str());
}

void EnsureTrie() {
  static bool loaded = (LoadTrie(), true);
  (void)loaded;
}

// The trie's key of every line: its leading run of letters, lower case, as LoadDictionary reads it.
void ReadKeys(marisa::Keyset& keyset) {
  TTextReader reader(DictionaryPath);
  std::string line;
  while (reader.ReadLine(line)) {
    std::size_t n = 0;
    while (n < line.size() && n < static_cast<std::size_t>(kMaxWordLength) &&
           IsLetter(static_cast<unsigned char>(line[n]))) {
      line[n] = static_cast<char>(ToLower(static_cast<unsigned char>(line[n])));
      ++n;
    }
    if (n > 0) keyset.push_back(line.data(), n);
  }
}

marisa::Trie& Marisa() {
  static marisa::Trie trie;
  static bool built = [] {
    marisa::Keyset keyset;
    ReadKeys(keyset);
    trie.build(keyset);
    return true;
  }();
  (void)built;
  return trie;
}

void BM_LoadDictionary(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ClearDictionary();
    state.ResumeTiming();
    LoadDictionary(DictionaryPath.c_str());
  }
  state.counters["nodes"] = NodeCount - 1;
  state.counters["words"] = WordCount;
  state.counters["usedBytes"] = static_cast<double>(NodeCount) * (sizeof(TrieNode) + sizeof(TrieLink)) +
                                sizeof LinkBuckets;
}

void BM_MarisaBuild(benchmark::State& state) {
  std::size_t bytes = 0, keys = 0;
  for (auto _ : state) {
    marisa::Keyset keyset;
    ReadKeys(keyset);
    marisa::Trie trie;
    trie.build(keyset);
    bytes = trie.io_size();
    keys = trie.num_keys();
  }
  state.counters["words"] = static_cast<double>(keys);
  state.counters["usedBytes"] = static_cast<double>(bytes);
}

void BM_ShowCompletions(benchmark::State& state) {
  EnsureTrie();
  const AnsiString& prefix = Prefix(state);
  TStringList list;
  for (auto _ : state) {
    ShowCompletions(prefix, &list);
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["listed"] = list.Count();
  state.counters["nodesEntered"] = NodesEntered;
  state.SetLabel(Utf8(prefix).empty() ? "(empty)" : Utf8(prefix));
}

void BM_MarisaPredictive(benchmark::State& state) {
  marisa::Trie& trie = Marisa();
  const AnsiString& prefix = Prefix(state);
  TStringList list;
  marisa::Agent agent;
  for (auto _ : state) {
    list.Clear();
    agent.set_query(prefix.data(), prefix.size());
    while (list.Count() < kListLimit && trie.predictive_search(agent))
      list.Add(AnsiString(agent.key().ptr(), agent.key().length()));
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["listed"] = list.Count();
  state.SetLabel(Utf8(prefix).empty() ? "(empty)" : Utf8(prefix));
}

// The listings of typing: every prefix of every 50th word of the dictionary, one after another, so that
// the walks go all over the pools instead of over one path the caches already hold. Argument 0: the trie
// built from the text (its pools on large pages where the system offers them); 1: read from its image.
void BM_TypingListings(benchmark::State& state) {
  static const std::vector<AnsiString> prefixes = [] {
    std::vector<AnsiString> out;
    TTextReader reader(DictionaryPath);
    std::string line;
    for (int n = 0; reader.ReadLine(line); ++n) {
      if (n % 50 != 0) continue;
      std::size_t letters = 0;
      while (letters < line.size() && IsLetter(static_cast<unsigned char>(line[letters]))) ++letters;
      for (std::size_t i = 1; i <= letters; ++i) out.push_back(line.substr(0, i));
    }
    return out;
  }();
  std::filesystem::path images = std::filesystem::temp_directory_path() / "dictionary_bench.images";
  ClearDictionary();
  if (state.range(0) >= 1) {
    StartLoadingDictionary(DictionaryPath.c_str(), images.string());
    FinishLoadingDictionary();  // the image is written at once
    ClearDictionary();
    StartLoadingDictionary(DictionaryPath.c_str(), images.string());
  }
  LoadDictionary(DictionaryPath.c_str());
  if (state.range(0) >= 1 && !DictionaryFromImage())
    state.SkipWithError("no image: the dictionary changed in the last seconds");
  TStringList list;
  for (auto _ : state)
    for (const AnsiString& prefix : prefixes) {
      ShowCompletions(prefix, &list);
      benchmark::DoNotOptimize(list.Count());
    }
  state.counters["listings"] = static_cast<double>(prefixes.size());
  const char* const labels[] = {"built from the text", "read from its image"};
  state.SetLabel(labels[state.range(0)]);
  ClearDictionary();
  std::filesystem::remove_all(images);
}

BENCHMARK(BM_LoadDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingListings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarisaBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowCompletions)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarisaPredictive)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Takes the dictionary's path from what is left of the command line, or from the environment.
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!ChooseDictionary("dictionary_bench", argc, argv, DictionaryPath)) return 1;
  BuildAlphabet();
  std::fprintf(stderr, "dictionary: %s\n", DictionaryPath.c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
