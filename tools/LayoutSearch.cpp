#include "LayoutSearch.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "Alphabet.h"
#include "Ansi.h"
#include "Grid.h"
#include "LayoutFile.h"
#include "TextSource.h"

// ---- The exact cost of a folded text ----

namespace {
constexpr int kInfinity = INT_MAX / 4;
constexpr int kSpaceBit = 34;

struct Way {
  int cell;
  int cost;
};

// The cheapest ways to each cell after a word's first letters: a few cells at most, so a flat array.
struct Ways {
  // At most one way per cell: every key of the longest key line's layout, the first of two.
  static constexpr int kMax = LayoutKeyCount(kLayoutLineSize - 1, 2);
  Way way[kMax];
  int count = 0;

  void Keep(int cell, int cost) {
    for (int i = 0; i < count; ++i)
      if (way[i].cell == cell) {
        if (cost < way[i].cost) way[i].cost = cost;
        return;
      }
    assert(count < kMax);
    way[count++] = Way{cell, cost};
  }
};
}  // namespace

FoldedCost::FoldedCost(const AnsiString& foldedText, const WordListIndex& list) {
  std::map<AnsiString, int> ids;
  std::size_t start = 0;
  for (std::size_t i = 0; i < foldedText.size(); ++i) {
    if (foldedText[i] != ' ') continue;
    AnsiString word = foldedText.substr(start, i - start);
    start = i + 1;
    auto [it, fresh] = ids.emplace(word, static_cast<int>(words_.size()));
    if (fresh) {
      words_.push_back(word);
      options_.push_back(list.Find(word));
      std::uint64_t mask = std::uint64_t{1} << kSpaceBit;
      for (char c : word) mask |= std::uint64_t{1} << LetterIndex(static_cast<unsigned char>(c));
      masks_.push_back(mask);
    }
    sequence_.push_back(it->second);
  }
  characters_ = static_cast<long long>(foldedText.size());
}

FoldedCost::FoldedCost(const AnsiString& foldedText) : FoldedCost(foldedText, WordListIndex()) {}

long long FoldedCost::Presses(const LayoutGraph& g, bool useList) const {
  std::vector<int> costs;
  SolveWords(g, useList, costs, nullptr);
  return Combine(g, costs);
}

void FoldedCost::SolveWords(const LayoutGraph& g, bool useList, std::vector<int>& costs,
                            const std::vector<bool>* redo) const {
  const std::vector<std::int16_t>& spaces = g.charKeys[static_cast<unsigned char>(' ')];
  const int s = static_cast<int>(spaces.size());
  // costs[w][e][x]: word w and its space, entered at space key e (or, for e == s, at the first key,
  // where the cursor starts), left at space key x.
  costs.resize(words_.size() * (s + 1) * s);
  std::vector<Ways> at;
  for (std::size_t w = 0; w < words_.size(); ++w) {
    if (redo && !(*redo)[w]) continue;
    const AnsiString& word = words_[w];
    const WordListIndex::Options* options = useList ? options_[w] : nullptr;
    for (int e = 0; e <= s; ++e) {
      int* out = &costs[(w * (s + 1) + e) * s];
      std::fill(out, out + s, kInfinity);
      if (e == s && sequence_[0] != static_cast<int>(w)) continue;
      if (at.size() < word.size() + 1) at.resize(word.size() + 1);
      for (std::size_t pos = 0; pos <= word.size(); ++pos) at[pos].count = 0;
      at[0].Keep(e == s ? 0 : spaces[e], 0);
      for (std::size_t pos = 0; pos < word.size(); ++pos) {
        const std::vector<std::int16_t>& keys = g.charKeys[static_cast<unsigned char>(word[pos])];
        const Ways& from = at[pos];
        for (int k = 0; k < from.count; ++k) {
          const Way& way = from.way[k];
          for (int key : keys) at[pos + 1].Keep(key, way.cost + KeyCost(g, way.cell, key));
          if (!options || pos >= options->size() || (*options)[pos].empty()) continue;
          for (const WordListIndex::Option& o : (*options)[pos])
            if (o.asListed) at[o.length].Keep(g.wordsKey, way.cost + ListCost(g, way.cell, o.item));
        }
      }
      const Ways& last = at[word.size()];
      for (int k = 0; k < last.count; ++k)
        for (int x = 0; x < s; ++x) out[x] = std::min(out[x], last.way[k].cost + KeyCost(g, last.way[k].cell, spaces[x]));
    }
  }
}

long long FoldedCost::Combine(const LayoutGraph& g, const std::vector<int>& costs) const {
  const int s = static_cast<int>(g.charKeys[static_cast<unsigned char>(' ')].size());
  if (s == 0 || sequence_.empty()) return LLONG_MAX;
  std::vector<long long> now(s), next(s);
  for (int x = 0; x < s; ++x) now[x] = costs[(sequence_[0] * (s + 1) + s) * s + x];
  for (std::size_t i = 1; i < sequence_.size(); ++i) {
    const int* c = &costs[static_cast<std::size_t>(sequence_[i]) * (s + 1) * s];
    for (int x = 0; x < s; ++x) {
      long long best = LLONG_MAX / 2;
      for (int e = 0; e < s; ++e) best = std::min(best, now[e] + c[e * s + x]);
      next[x] = best;
    }
    std::swap(now, next);
  }
  return *std::min_element(now.begin(), now.end());
}

std::string LayoutFileText(const AnsiString& keys, int cols) {
  BuildAlphabet();  // the case tables; building them again changes nothing
  AnsiString upper = keys;
  for (char& c : upper) c = static_cast<char>(ToUpper(static_cast<unsigned char>(c)));
  return "2\n" + Ansi("Строчные") + "\n" + Ansi("Прописные") + "\n" + std::to_string(cols) + "\n" + keys + "\n" +
         std::to_string(cols) + "\n" + upper + "\n";
}

// ---- The search ----

namespace {
struct Candidate : KeyLine {
  double kspc = 1e9;
  std::vector<int> costs;  // FoldedCost::SolveWords of this candidate
};

// The bit of a key line's character in FoldedCost::Masks.
std::uint64_t Bit(char c) {
  return std::uint64_t{1} << (c == ' ' ? kSpaceBit : LetterIndex(static_cast<unsigned char>(c)));
}

constexpr int kAlphabetSize = kLetterCount + 2;  // the letters, the hyphen, the space

AnsiString Symbols() {
  AnsiString s(reinterpret_cast<const char*>(Alphabet), kLetterCount);
  return s + "- ";
}

// A private file for the probes, removed however the probing ends.
class TProbeFile {
 public:
  TProbeFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/fivekeys-cost-XXXXXX";
    int fd = mkstemp(path_.data());
    if (fd < 0) throw CostError("cannot make a temporary layouts file in " + path_, 1);
    close(fd);
  }
  ~TProbeFile() { unlink(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
}  // namespace

LayoutGrids::LayoutGrids(const SearchSettings& s) {
  TProbeFile probe;
  for (int cols = s.minCols; cols <= s.maxCols; ++cols)
    for (int length = kAlphabetSize; length <= s.maxKeys; ++length) {
      std::ofstream(probe.Path(), std::ios::binary) << LayoutFileText(AnsiString(length, ' '), cols);
      std::string error;
      KeyboardGraph k = ProbeKeyboard(probe.Path(), error);
      if (!error.empty()) throw CostError("a searched layout does not build: " + error, 1);
      graphs_[{cols, length}] = k.layouts[0];
      frameWidth = k.frameWidth;
      frameHeight = k.frameHeight;
    }
}

void LayoutGrids::Fill(const KeyLine& c, LayoutGraph& g) const {
  g = graphs_.at({c.cols, static_cast<int>(c.keys.size())});
  for (auto& keys : g.charKeys) keys.clear();
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    g.keys[i].ch = static_cast<unsigned char>(c.keys[i]);
    g.charKeys[static_cast<unsigned char>(c.keys[i])].push_back(static_cast<std::int16_t>(i));
  }
}

double LineKspc(const LayoutGrids& grids, const FoldedCost& cost, const KeyLine& line) {
  LayoutGraph g;
  grids.Fill(line, g);
  return double(cost.Presses(g, true)) / cost.Characters();
}

namespace {
class TAnnealer {
 public:
  TAnnealer(const LayoutGrids& geometries, const FoldedCost& cost, const SearchSettings& settings, int thread)
      : geometries_(geometries), cost_(cost), settings_(settings), random_(settings.seed * 7919 + thread) {}

  // Scores `c`; when it is `from` with a few keys changed, only the words that use them are solved again.
  double Score(Candidate& c, const Candidate* from = nullptr) {
    geometries_.Fill(c, graph_);
    ++evaluated;
    std::uint64_t changed = 0;
    bool partial = from && from->cols == c.cols && from->keys.size() == c.keys.size() && !from->costs.empty();
    for (std::size_t i = 0; partial && i < c.keys.size(); ++i)
      if (c.keys[i] != from->keys[i]) changed |= Bit(c.keys[i]) | Bit(from->keys[i]);
    if (partial && !(changed & Bit(' '))) {
      const std::vector<std::uint64_t>& masks = cost_.Masks();
      redo_.assign(masks.size(), false);
      for (std::size_t w = 0; w < masks.size(); ++w) redo_[w] = (masks[w] & changed) != 0;
      c.costs = from->costs;
      cost_.SolveWords(graph_, true, c.costs, &redo_);
    } else {
      cost_.SolveWords(graph_, true, c.costs, nullptr);
    }
    return c.kspc = double(cost_.Combine(graph_, c.costs)) / cost_.Characters();
  }

  // A small change: two keys trade places, a repeated key changes its character, a repeat is added or
  // dropped, or the column count moves by one.
  Candidate Neighbour(const Candidate& c) {
    Candidate n = c;
    const AnsiString symbols = Symbols();
    auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_); };
    int kind = std::uniform_int_distribution<int>(0, 99)(random_);
    std::vector<std::size_t> repeats;
    for (std::size_t i = 0; i < n.keys.size(); ++i)
      if (std::count(n.keys.begin(), n.keys.end(), n.keys[i]) > 1) repeats.push_back(i);
    if (kind < 70 || (kind < 95 && repeats.empty() && n.keys.size() >= static_cast<std::size_t>(settings_.maxKeys))) {
      std::swap(n.keys[pick(n.keys.size())], n.keys[pick(n.keys.size())]);
    } else if (kind < 80 && !repeats.empty()) {
      n.keys[repeats[pick(repeats.size())]] = symbols[pick(symbols.size())];
    } else if (kind < 88 && n.keys.size() < static_cast<std::size_t>(settings_.maxKeys)) {
      n.keys.insert(n.keys.begin() + pick(n.keys.size() + 1), symbols[pick(symbols.size())]);
    } else if (kind < 95 && !repeats.empty()) {
      n.keys.erase(n.keys.begin() + repeats[pick(repeats.size())]);
    } else {
      n.cols = std::clamp(n.cols + (pick(2) ? 1 : -1), settings_.minCols, settings_.maxCols);
    }
    // A repeat dropped or changed may take a character's last key: such a line cannot type the text.
    for (char s : symbols)
      if (n.keys.find(s) == AnsiString::npos) return c;
    return n;
  }

  // Anneals from `start` until `deadline`, from temperature `hot` down; calls `report` now and then.
  Candidate Run(Candidate start, std::chrono::steady_clock::time_point deadline, double hot,
                const std::function<void(const Candidate&, const Candidate&, double)>& report) {
    auto begin = std::chrono::steady_clock::now();
    const double total = std::chrono::duration<double>(deadline - begin).count();
    Candidate now = start, best = start;
    Score(now);
    best = now;
    auto lastReport = begin;
    const double cold = std::min(hot, 0.0002);  // presses per character
    for (;;) {
      auto t = std::chrono::steady_clock::now();
      double done = total > 0 ? std::chrono::duration<double>(t - begin).count() / total : 1;
      if (done >= 1) break;
      double temperature = hot * std::pow(cold / hot, done);
      Candidate next = Neighbour(now);
      Score(next, &now);
      double delta = next.kspc - now.kspc;
      if (delta <= 0 || std::uniform_real_distribution<double>(0, 1)(random_) < std::exp(-delta / temperature))
        now = next;
      if (now.kspc < best.kspc) best = now;
      if (t - lastReport > std::chrono::seconds(15)) {
        report(now, best, temperature);
        lastReport = t;
      }
    }
    return best;
  }

  long long evaluated = 0;

 private:
  const LayoutGrids& geometries_;
  const FoldedCost& cost_;
  SearchSettings settings_;
  std::mt19937 random_;
  LayoutGraph graph_;
  std::vector<bool> redo_;
};

Candidate RandomStart(const SearchSettings& settings, int thread) {
  Candidate c;
  c.keys = Symbols();
  std::mt19937 random(settings.seed * 104729 + thread);
  std::shuffle(c.keys.begin(), c.keys.end(), random);
  c.cols = 7;
  return c;
}

// Runs one annealer per thread from the given starts until `deadline`; the best of them.
Candidate AnnealSideBySide(const LayoutGrids& grids, const FoldedCost& cost, const std::vector<Candidate>& starts,
                           std::chrono::steady_clock::time_point deadline, double hot, const SearchSettings& settings,
                           std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<Candidate> results(starts.size());
  std::vector<long long> evaluated(starts.size());
  std::mutex print;
  std::vector<std::thread> threads;
  for (int t = 0; t < static_cast<int>(starts.size()); ++t)
    threads.emplace_back([&, t] {
      TAnnealer annealer(grids, cost, settings, t);
      results[t] = annealer.Run(starts[t], deadline, hot,
                                [&](const Candidate& now, const Candidate& best, double temperature) {
                                  std::lock_guard<std::mutex> lock(print);
                                  auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
                                  char line[200];
                                  std::snprintf(line, sizeof line,
                                                "[%3lld:%02lld] search %d: %lld tried, temperature %.5f, now %.4f, best %.4f (%d columns, %zu keys)",
                                                static_cast<long long>(s / 60), static_cast<long long>(s % 60), t,
                                                annealer.evaluated, temperature, now.kspc, best.kspc, best.cols, best.keys.size());
                                  err << line << std::endl;
                                });
      evaluated[t] = annealer.evaluated;
    });
  for (std::thread& t : threads) t.join();
  const Candidate& best = *std::min_element(results.begin(), results.end(),
                                            [](const Candidate& a, const Candidate& b) { return a.kspc < b.kspc; });
  long long tried = 0;
  for (long long n : evaluated) tried += n;
  err << "fivekeys-cost: " << tried << " layouts tried; best " << best.kspc << " presses per character with the word list, "
      << best.cols << " columns, " << best.keys.size() << " keys: \"" << Utf8(best.keys) << "\"" << std::endl;
  return best;
}
}  // namespace

KeyLine ExampleLine() {
  KeyLine line;
  line.keys = Symbols();
  line.cols = 11;
  return line;
}

KeyLine ReadStartLine(const std::string& path, const LayoutGrids& grids, const SearchSettings& settings) {
  LayoutFile file = ReadLayoutFile(path, grids.frameWidth, grids.frameHeight);
  if (!file.error.empty() || file.layouts.empty()) throw CostError(path + ": not a layouts file to start from", 1);
  KeyLine given;
  given.keys = file.layouts[0].keys;
  given.cols = file.layouts[0].cols;
  for (char c : Symbols())
    if (given.keys.find(c) == AnsiString::npos || given.cols < settings.minCols || given.cols > settings.maxCols ||
        given.keys.size() > static_cast<std::size_t>(settings.maxKeys) || given.keys.size() < Symbols().size())
      throw CostError(path + ": its first layout is not a lower-case key line the search can go on from", 1);
  return given;
}

KeyLine AnnealLayout(const LayoutGrids& grids, const FoldedCost& cost, const KeyLine& start, double seconds,
                     double hot, const SearchSettings& settings, std::ostream& err) {
  Candidate from;
  static_cast<KeyLine&>(from) = start;
  std::vector<Candidate> starts(settings.threads, from);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  return AnnealSideBySide(grids, cost, starts, deadline, hot, settings, err);
}

int RunLayoutSearch(const AnsiString& foldedText, const SearchSettings& settings, const std::string& outPath,
                    std::ostream& out, std::ostream& err) {
  WordListIndex list;
  {
    FoldedCost words(foldedText, list);  // only for its distinct words
    for (const AnsiString& w : words.Words()) list.For(w);
  }
  FoldedCost cost(foldedText, list);
  err << "fivekeys-cost: " << cost.Words().size() << " distinct words, " << cost.Characters()
      << " characters; reading the grids..." << std::endl;
  LayoutGrids grids(settings);

  Candidate example;  // the shipped alphabetical layout
  static_cast<KeyLine&>(example) = ExampleLine();
  TAnnealer(grids, cost, settings, 0).Score(example);
  err << "fivekeys-cost: the alphabetical 11-column layout costs " << example.kspc
      << " presses per character with the word list" << std::endl;

  Candidate given;
  if (!settings.start.empty()) static_cast<KeyLine&>(given) = ReadStartLine(settings.start, grids, settings);

  std::vector<Candidate> starts;
  for (int t = 0; t < settings.threads; ++t)
    starts.push_back(!given.keys.empty() ? given : t == 0 ? example : RandomStart(settings, t));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.minutes * 60);
  const double hot = settings.start.empty() ? 0.03 : 0.0015;  // presses per character
  const Candidate best = AnnealSideBySide(grids, cost, starts, deadline, hot, settings, err);
  std::string file = LayoutFileText(best.keys, best.cols);
  if (outPath.empty()) {
    out << file;
  } else {
    std::ofstream f(outPath, std::ios::binary);
    f << file;
    if (!f) throw CostError(outPath + ": cannot write the layout", 1);
  }
  return 0;
}
