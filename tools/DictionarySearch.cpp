#include "DictionarySearch.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <random>
#include <unordered_map>

#include "Alphabet.h"
#include "Ansi.h"
#include "TextSource.h"
#include "Trie.h"

// ---- The listing of a subset of the pool ----

std::string TPoolListing::Key(const AnsiString& word) {
  std::string key(word.size(), '\0');
  for (std::size_t i = 0; i < word.size(); ++i)
    key[i] = static_cast<char>(1 + LetterIndex(static_cast<unsigned char>(word[i])));
  return key;
}

TPoolListing::TPoolListing(std::vector<AnsiString> words) {
  std::vector<std::pair<std::string, AnsiString>> keyed;
  for (AnsiString& w : words) keyed.emplace_back(Key(w), std::move(w));
  std::sort(keyed.begin(), keyed.end());
  keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
  for (auto& [key, word] : keyed) {
    keys_.push_back(key);
    words_.push_back(word);
  }
  held_.assign(words_.size(), 0);
  tree_.assign(words_.size() + 1, 0);
}

void TPoolListing::Set(std::size_t id, bool held) {
  if (Holds(id) == held) return;
  held_[id] = held;
  heldCount_ += held ? 1 : -1;
  for (std::size_t i = id + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += held ? 1 : -1;
}

long TPoolListing::Before(std::size_t end) const {
  long n = 0;
  for (std::size_t i = end; i > 0; i -= i & (~i + 1)) n += tree_[i];
  return n;
}

std::size_t TPoolListing::Lower(const std::string& key) const {
  return static_cast<std::size_t>(std::lower_bound(keys_.begin(), keys_.end(), key) - keys_.begin());
}

long TPoolListing::Find(const AnsiString& word) const {
  const std::string key = Key(word);
  std::size_t at = Lower(key);
  return at < keys_.size() && keys_[at] == key ? static_cast<long>(at) : -1;
}

long long TPoolListing::TrieNodes() const {
  long long nodes = 1;
  const std::string* previous = nullptr;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (!held_[i]) continue;
    std::size_t common = 0;
    if (previous)
      while (common < previous->size() && common < keys_[i].size() && (*previous)[common] == keys_[i][common]) ++common;
    nodes += static_cast<long long>(keys_[i].size() - common);
    previous = &keys_[i];
  }
  return nodes;
}

WordListIndex::Options TPoolListing::OptionsFor(const AnsiString& run) const {
  WordListIndex::Options options(run.size() + 1);
  const std::string key = Key(run);
  // The held words that the run begins with, shortest first: the only items that can stand for it.
  std::vector<std::size_t> heads;
  for (std::size_t k = 1; k <= key.size(); ++k) {
    std::size_t at = Lower(key.substr(0, k));
    if (at < keys_.size() && keys_[at].size() == k && key.compare(0, k, keys_[at]) == 0 && held_[at]) heads.push_back(at);
  }
  if (heads.empty()) return options;
  const std::size_t longest = keys_[heads.back()].size();
  for (std::size_t i = 1; i < longest; ++i) {
    const long first = Before(Lower(key.substr(0, i)));
    for (std::size_t h : heads) {
      if (keys_[h].size() <= i) continue;
      const long item = Before(h) - first;
      if (item >= kListLimit) break;  // later heads are listed later still
      options[i].push_back(WordListIndex::Option{static_cast<int>(keys_[h].size()), static_cast<int>(item), true, false});
    }
  }
  return options;
}

// ---- The search ----

namespace {
// A folded text and the options of its distinct words under the pool's current dictionary.
class TTextModel {
 public:
  TTextModel(const AnsiString& text, const TPoolListing& pool) : cost_(text), pool_(pool) {
    options_.resize(cost_.Words().size());
    for (std::size_t w = 0; w < cost_.Words().size(); ++w) {
      const std::string key = TPoolListing::Key(cost_.Words()[w]);
      for (std::size_t k = 1; k <= key.size(); ++k) byPrefix_[key.substr(0, k)].push_back(static_cast<int>(w));
    }
    Refresh();
  }

  // Every word's options from the pool as it stands.
  void Refresh() {
    for (std::size_t w = 0; w < options_.size(); ++w) RefreshWord(w);
  }
  void RefreshWord(std::size_t w) {
    options_[w] = pool_.OptionsFor(cost_.Words()[w]);
    cost_.SetOptions(w, &options_[w]);
  }
  // The words that changing pool word `id` may touch, each once, into `out`.
  void Touched(std::size_t id, std::vector<int>& out, std::vector<char>& seen) const {
    out.clear();
    seen.assign(options_.size(), 0);
    pool_.ChangedPrefixes(id, [&](const std::string& prefix) {
      auto found = byPrefix_.find(prefix);
      if (found == byPrefix_.end()) return;
      for (int w : found->second)
        if (!seen[w]) seen[w] = 1, out.push_back(w);
    });
  }

  const FoldedCost& Cost() const { return cost_; }
  WordListIndex::Options& OptionsOf(std::size_t w) { return options_[w]; }
  // How often each distinct word occurs.
  std::vector<long> Counts() const {
    std::vector<long> counts(options_.size(), 0);
    for (int w : cost_.Sequence()) ++counts[w];
    return counts;
  }

 private:
  FoldedCost cost_;
  const TPoolListing& pool_;
  std::vector<WordListIndex::Options> options_;
  std::unordered_map<std::string, std::vector<int>> byPrefix_;  // letter-index prefix → words with it
};

// The text's cost as a chain of min-plus products, one s × s matrix per word after the first (its cost
// from each space key to each), in a segment tree: changing a few rare words updates a few paths of
// the tree instead of running through the whole text as FoldedCost::Combine does. Both give the same
// total; Combine stays the reference, and the climber falls back on it for changes to frequent words.
class TCostChain {
 public:
  TCostChain(const FoldedCost& cost, int spaces) : cost_(cost), s_(spaces) {
    const std::vector<int>& sequence = cost.Sequence();
    positions_.resize(cost.Words().size());
    for (std::size_t i = 1; i < sequence.size(); ++i) positions_[sequence[i]].push_back(static_cast<int>(i));
    leaves_ = 1;
    while (leaves_ < std::max<std::size_t>(1, sequence.size() - 1)) leaves_ *= 2;
    tree_.assign(2 * leaves_ * s_ * s_, kNone);
    for (std::size_t n = 0; n < 2 * leaves_; ++n)
      for (int e = 0; e < s_; ++e) At(n)[e * s_ + e] = 0;  // the identity pads the tail
  }

  void Build(const std::vector<int>& costs) {
    for (std::size_t i = 1; i < cost_.Sequence().size(); ++i) SetLeaf(i, costs);
    for (std::size_t n = leaves_ - 1; n >= 1; --n) Join(n);
  }
  // After the costs of `words` changed.
  void Update(const std::vector<int>& words, const std::vector<int>& costs) {
    dirty_.clear();
    for (int w : words)
      for (int i : positions_[w]) {
        SetLeaf(static_cast<std::size_t>(i), costs);
        dirty_.push_back((leaves_ + i - 1) / 2);
      }
    while (!dirty_.empty()) {
      std::sort(dirty_.begin(), dirty_.end());
      dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
      next_.clear();
      for (std::size_t n : dirty_) {
        Join(n);
        if (n > 1) next_.push_back(n / 2);
      }
      std::swap(dirty_, next_);
    }
  }
  long long Total(const std::vector<int>& costs) const {
    const int* entry = &costs[(static_cast<std::size_t>(cost_.Sequence()[0]) * (s_ + 1) + s_) * s_];
    const int* all = At(1);
    long long best = LLONG_MAX;
    for (int k = 0; k < s_; ++k)
      for (int x = 0; x < s_; ++x) best = std::min(best, static_cast<long long>(entry[k]) + all[k * s_ + x]);
    return best;
  }
  // How many places of the text the words take.
  std::size_t Occurrences(const std::vector<int>& words) const {
    std::size_t n = 0;
    for (int w : words) n += positions_[w].size();
    return n;
  }

 private:
  static constexpr int kNone = INT_MAX / 4;
  int* At(std::size_t node) { return &tree_[node * s_ * s_]; }
  const int* At(std::size_t node) const { return &tree_[node * s_ * s_]; }
  void SetLeaf(std::size_t i, const std::vector<int>& costs) {
    const int* c = &costs[static_cast<std::size_t>(cost_.Sequence()[i]) * (s_ + 1) * s_];
    std::copy(c, c + s_ * s_, At(leaves_ + i - 1));
  }
  void Join(std::size_t n) {
    const int* a = At(2 * n);
    const int* b = At(2 * n + 1);
    int* out = At(n);
    for (int e = 0; e < s_; ++e)
      for (int x = 0; x < s_; ++x) {
        int best = kNone;
        for (int k = 0; k < s_; ++k) best = std::min(best, a[e * s_ + k] + b[k * s_ + x]);
        out[e * s_ + x] = std::min(best, kNone);
      }
  }

  const FoldedCost& cost_;
  int s_;
  std::size_t leaves_ = 1;
  std::vector<int> tree_;
  std::vector<std::vector<int>> positions_;  // by word: its places in the text after the first
  std::vector<std::size_t> dirty_, next_;
};

// Toggles words of the pool one at a time on a fixed layout, keeping a change when it saves more presses
// on the training text than the words it adds cost.
class TWordClimber {
 public:
  TWordClimber(TTextModel& text, TPoolListing& pool, const LayoutGraph& layout, double wordPrice)
      : text_(text), pool_(pool), layout_(layout), wordPrice_(wordPrice),
        chain_(text.Cost(), static_cast<int>(layout.charKeys[static_cast<unsigned char>(' ')].size())) {
    text_.Cost().SolveWords(layout_, true, costs_, nullptr);
    presses_ = text_.Cost().Combine(layout_, costs_);
    chain_.Build(costs_);
    redo_.assign(text_.Cost().Words().size(), false);
    nodes_ = pool_.TrieNodes();
  }

  // Tries to toggle pool word `id`; true when the change is kept.
  bool Try(std::size_t id) {
    const bool adding = !pool_.Holds(id);
    if (adding && nodes_ + static_cast<long long>(pool_.Word(id).size()) >= kNodeCapacity) return false;
    text_.Touched(id, touched_, seen_);
    const std::size_t block = costs_.size() / std::max<std::size_t>(1, redo_.size());
    saved_.clear();
    savedOptions_.clear();
    for (int w : touched_) {
      saved_.insert(saved_.end(), costs_.begin() + w * block, costs_.begin() + (w + 1) * block);
      savedOptions_.push_back(text_.OptionsOf(w));
      redo_[w] = true;
    }
    pool_.Set(id, adding);
    for (int w : touched_) text_.RefreshWord(w);
    text_.Cost().SolveWords(layout_, true, costs_, &redo_);
    for (int w : touched_) redo_[w] = false;
    // A change to words that fill much of the text is counted over the whole text; others in the chain.
    const bool wide = chain_.Occurrences(touched_) * 16 > text_.Cost().Sequence().size();
    if (!wide) chain_.Update(touched_, costs_);
    const long long presses = touched_.empty() ? presses_ : wide ? text_.Cost().Combine(layout_, costs_) : chain_.Total(costs_);
    ++tried;
    const double gain = double(presses_ - presses) * (adding ? 1 : -1);  // presses the word saves
    if (adding ? gain > wordPrice_ : gain < wordPrice_) {
      presses_ = presses;
      nodes_ += adding ? static_cast<long long>(pool_.Word(id).size()) : 0;  // a bound; removals keep it
      if (wide) chain_.Update(touched_, costs_);
      return true;
    }
    pool_.Set(id, !adding);
    for (std::size_t k = 0; k < touched_.size(); ++k) {
      const int w = touched_[k];
      std::copy(saved_.begin() + k * block, saved_.begin() + (k + 1) * block, costs_.begin() + w * block);
      text_.OptionsOf(w) = std::move(savedOptions_[k]);
    }
    if (!wide) chain_.Update(touched_, costs_);
    return false;
  }

  long long Presses() const { return presses_; }
  long long tried = 0;

 private:
  TTextModel& text_;
  TPoolListing& pool_;
  const LayoutGraph& layout_;
  double wordPrice_;
  std::vector<int> costs_;
  long long presses_ = 0;
  long long nodes_ = 0;
  std::vector<bool> redo_;
  std::vector<int> touched_;
  std::vector<char> seen_;
  std::vector<int> saved_;
  std::vector<WordListIndex::Options> savedOptions_;
  TCostChain chain_;
};

struct Choice {
  std::vector<char> held;
  KeyLine line;
  double training = 1e9, validation = 1e9;
};

std::string Clock(std::chrono::steady_clock::time_point started) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  char text[32];
  std::snprintf(text, sizeof text, "[%3lld:%02lld]", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}
}  // namespace

int RunDictionarySearch(const AnsiString& training, const AnsiString& validation, const std::vector<AnsiString>& candidates,
                        const ChoiceSettings& settings, const std::string& layoutPath,
                        const std::string& dictionaryPath, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  TPoolListing pool(candidates);
  TTextModel train(training, pool), check(validation, pool);
  // The pool: the candidates the training text uses; the first dictionary: those it uses often.
  std::vector<long> counts = train.Counts();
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
  err << "fivekeys-cost: " << train.Cost().Words().size() << " distinct training words, " << order.size()
      << " of them in the pool; the first dictionary holds " << pool.HeldCount() << " words; reading the grids..."
      << std::endl;

  LayoutGrids grids(settings.layout);
  KeyLine line = settings.layout.start.empty() ? ExampleLine() : ReadStartLine(settings.layout.start, grids, settings.layout);
  Choice best;
  auto measure = [&](const char* what) {
    train.Refresh();
    check.Refresh();
    const double t = LineKspc(grids, train.Cost(), line), v = LineKspc(grids, check.Cost(), line);
    char text[220];
    std::snprintf(text, sizeof text, "%s %s: %zu words, %lld trie nodes; training %.4f, validation %.4f presses per character",
                  Clock(started).c_str(), what, pool.HeldCount(), pool.TrieNodes(), t, v);
    err << text << (v < best.validation ? " (best yet)" : "") << std::endl;
    if (v < best.validation) {
      best.held.assign(pool.Size(), 0);
      for (std::size_t id = 0; id < pool.Size(); ++id) best.held[id] = pool.Holds(id);
      best.line = line;
      best.training = t;
      best.validation = v;
    }
  };
  measure("start");

  const double roundSeconds = settings.seconds / std::max(1, settings.rounds);
  // Every word is tried once before any is tried again, across the rounds.
  std::mt19937 random(settings.layout.seed);
  std::shuffle(order.begin(), order.end(), random);
  std::size_t next = 0;
  for (int round = 0; round < settings.rounds; ++round) {
    // The dictionary on this layout, for 60 % of the round.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(roundSeconds * 600));
    LayoutGraph layout;
    grids.Fill(line, layout);
    train.Refresh();
    TWordClimber climber(train, pool, layout, settings.wordPrice);
    long long kept = 0;
    auto lastReport = std::chrono::steady_clock::now();
    // Until the time is up, or a whole pass over the pool changed nothing: a dictionary no single word
    // improves on this layout.
    for (std::size_t unchanged = 0; unchanged < order.size() && std::chrono::steady_clock::now() < until;) {
      const bool changed = climber.Try(order[next++ % order.size()]);
      kept += changed;
      unchanged = changed ? 0 : unchanged + 1;
      if (std::chrono::steady_clock::now() - lastReport > std::chrono::seconds(15)) {
        lastReport = std::chrono::steady_clock::now();
        char text[200];
        std::snprintf(text, sizeof text, "%s round %d, words: %lld tried (pool of %zu), %lld changes kept, %zu words, training %.4f",
                      Clock(started).c_str(), round + 1, climber.tried, order.size(), kept, pool.HeldCount(),
                      double(climber.Presses()) / train.Cost().Characters());
        err << text << std::endl;
      }
    }
    // The running count must still be the full one: a fault of the shortcuts shows here, not in a file.
    if (climber.Presses() != train.Cost().Presses(layout, true))
      throw CostError("the running count of the dictionary search drifted from the full count", 1);
    measure("after the words");
    // The layout with this dictionary, for the rest of the round.
    train.Refresh();
    line = AnnealLayout(grids, train.Cost(), line, roundSeconds * 0.4, 0.0015, settings.layout, err);
    measure("after the layout");
  }

  for (std::size_t id = 0; id < pool.Size(); ++id) pool.Set(id, best.held[id]);
  err << "fivekeys-cost: chosen by validation: " << pool.HeldCount() << " words, " << pool.TrieNodes()
      << " trie nodes, " << best.line.cols << " columns, " << best.line.keys.size() << " keys: \"" << Utf8(best.line.keys)
      << "\"; training " << best.training << ", validation " << best.validation << std::endl;
  std::ofstream layouts(layoutPath, std::ios::binary);
  layouts << LayoutFileText(best.line.keys, best.line.cols);
  if (!layouts) throw CostError(layoutPath + ": cannot write the layout", 1);
  std::ofstream dictionary(dictionaryPath, std::ios::binary);
  for (std::size_t id = 0; id < pool.Size(); ++id)
    if (pool.Holds(id)) dictionary << pool.Word(id) << '\n';
  if (!dictionary) throw CostError(dictionaryPath + ": cannot write the dictionary", 1);
  return 0;
}
