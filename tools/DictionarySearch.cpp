#include "DictionarySearch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>

#include "Annealer.h"
#include "Ansi.h"
#include "CostError.h"
#include "LayoutGrids.h"
#include "LayoutSearch.h"
#include "PoolListing.h"
#include "Progress.h"
#include "TextModel.h"
#include "WholeFile.h"
#include "WordClimber.h"

namespace {
using SteadyClock = std::chrono::steady_clock;

// The pool words the training text uses, in the order the word passes try them; holds the first
// dictionary: the given start words, or else the words the text uses at least minCount times.
std::vector<std::size_t> FirstDictionary(TPoolListing& pool, const TTextModel& train, const ChoiceSettings& settings) {
  const std::vector<long> counts = train.Counts();
  std::vector<char> used(pool.Size(), 0);
  for (std::size_t w = 0; w < counts.size(); ++w) {
    long id = pool.Find(train.Cost().Words()[w]);
    if (id < 0) continue;
    used[id] = 1;
    if (settings.startWords.empty() && counts[w] >= settings.minCount) pool.Set(static_cast<std::size_t>(id), true);
  }
  for (const AnsiString& word : settings.startWords) {
    long id = pool.Find(word);
    if (id >= 0 && used[id]) pool.Set(static_cast<std::size_t>(id), true);
  }
  std::vector<std::size_t> order;
  for (std::size_t id = 0; id < pool.Size(); ++id)
    if (used[id]) order.push_back(id);
  // Every word is tried once before any is tried again, across the rounds.
  std::mt19937 random(settings.layout.seed);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

// The search's state across its rounds: the texts, the pool, the grids, the words' order and the
// dictionary and layout that type the validation text with the fewest presses so far.
class TChoiceSearch {
 public:
  TChoiceSearch(const AnsiString& training, const AnsiString& validation, const std::vector<AnsiString>& candidates,
                const ChoiceSettings& settings, std::ostream& err)
      : settings_(settings), err_(err), pool_(candidates), train_(training, pool_, settings.layout.price), check_(validation, pool_, settings.layout.price),
        order_(FirstDictionary(pool_, train_, settings)) {
    err_ << "fivekeys-cost: " << train_.Cost().Words().size() << " distinct training words, " << order_.size()
         << " of them in the pool; the first dictionary holds " << pool_.HeldCount() << " words; reading the grids..."
         << std::endl;
    grids_.emplace(settings.layout);
  }

  const LayoutGrids& Grids() const { return *grids_; }
  const FoldedCost& Training() {
    train_.Refresh();
    return train_.Cost();
  }

  // Measures the pool's dictionary on `line` after the step `what`, says so, and keeps it if it is the best.
  void Measure(const char* what, const KeyLine& line) {
    train_.Refresh();
    check_.Refresh();
    const double t = LineKspc(*grids_, train_.Cost(), line), v = LineKspc(*grids_, check_.Cost(), line);
    char text[220];
    std::snprintf(text, sizeof text, "%s %s: %zu words, %lld trie nodes; training %.4f, validation %.4f %s per character",
                  Clock(started_).c_str(), what, pool_.HeldCount(), pool_.TrieNodes(), t, v, settings_.layout.price.Unit());
    err_ << text << (v < validation_ ? " (best yet)" : "") << std::endl;
    if (v >= validation_) return;
    held_.assign(pool_.Size(), 0);
    for (std::size_t id = 0; id < pool_.Size(); ++id) held_[id] = pool_.Holds(id);
    line_ = line;
    training_ = t;
    validation_ = v;
  }

  // One round's word pass on `line`'s layout until `until`, or until a whole pass over the pool changed
  // nothing: a dictionary no single word improves on this layout. The next pass goes on where it stopped.
  void PassOverWords(const KeyLine& line, int round, SteadyClock::time_point until) {
    LayoutGraph layout;
    grids_->Fill(line, layout);
    train_.Refresh();
    TWordClimber climber(train_, pool_, layout, settings_.wordPrice);
    long long kept = 0;
    auto lastReport = SteadyClock::now();
    for (std::size_t unchanged = 0; unchanged < order_.size() && SteadyClock::now() < until;) {
      const bool changed = climber.Try(order_[next_++ % order_.size()]);
      kept += changed;
      unchanged = changed ? 0 : unchanged + 1;
      if (SteadyClock::now() - lastReport > std::chrono::seconds(15)) {
        lastReport = SteadyClock::now();
        char text[200];
        std::snprintf(text, sizeof text, "%s round %d, words: %lld tried (pool of %zu), %lld changes kept, %zu words, training %.4f",
                      Clock(started_).c_str(), round + 1, climber.tried, order_.size(), kept, pool_.HeldCount(),
                      double(climber.Presses()) / train_.Cost().Characters());
        err_ << text << std::endl;
      }
    }
    // The running count must still be the full one: a fault of the shortcuts shows here, not in a file.
    if (climber.Presses() != train_.Cost().Presses(layout, true))
      throw CostError("the running count of the dictionary search drifted from the full count", 1);
  }

  // Puts the best dictionary back into the pool, says what it is and writes it with its layouts file.
  void Write(const std::string& layoutPath, const std::string& dictionaryPath) {
    for (std::size_t id = 0; id < pool_.Size(); ++id) pool_.Set(id, held_[id]);
    err_ << "fivekeys-cost: chosen by validation: " << pool_.HeldCount() << " words, " << pool_.TrieNodes()
         << " trie nodes, " << line_.cols << " columns, " << line_.keys.size() << " keys: \"" << Utf8(line_.keys)
         << "\"; training " << training_ << ", validation " << validation_ << std::endl;
    WriteWholeFile(layoutPath, KeyLineFile(line_, settings_.layout.with), "the layout");
    std::string words;
    for (std::size_t id = 0; id < pool_.Size(); ++id)
      if (pool_.Holds(id)) words += pool_.Word(id) + '\n';
    WriteWholeFile(dictionaryPath, words, "the dictionary");
  }

 private:
  const ChoiceSettings& settings_;
  std::ostream& err_;
  const SteadyClock::time_point started_ = SteadyClock::now();
  TPoolListing pool_;
  TTextModel train_, check_;
  const std::vector<std::size_t> order_;  // the pool words the training text uses, in the order tried
  std::size_t next_ = 0;                  // the next of them to try
  std::optional<LayoutGrids> grids_;      // read once the first dictionary has been said
  std::vector<char> held_;                // the best choice so far
  KeyLine line_;
  double training_ = 1e9, validation_ = 1e9;
};
}  // namespace

int RunDictionarySearch(const AnsiString& training, const AnsiString& validation, const std::vector<AnsiString>& candidates,
                        const ChoiceSettings& settings, const std::string& layoutPath,
                        const std::string& dictionaryPath, std::ostream& err) {
  TChoiceSearch search(training, validation, candidates, settings, err);
  const SearchSettings& layouts = settings.layout;
  KeyLine line = layouts.start.empty() ? ExampleLine() : ReadStartLine(layouts.start, search.Grids(), layouts);
  search.Measure("start", line);
  const double roundSeconds = settings.seconds / std::max(1, settings.rounds);
  for (int round = 0; round < settings.rounds; ++round) {
    // The dictionary on this layout for 60 % of the round, then the layout with this dictionary.
    search.PassOverWords(line, round, SteadyClock::now() + std::chrono::milliseconds(static_cast<long long>(roundSeconds * 600)));
    search.Measure("after the words", line);
    line = AnnealLayouts(search.Grids(), search.Training(), std::vector<KeyLine>(layouts.threads, line),
                         roundSeconds * 0.4, 0.0015, layouts, err);
    search.Measure("after the layout", line);
  }
  search.Write(layoutPath, dictionaryPath);
  return 0;
}
