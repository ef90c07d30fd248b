/*
 * Counts a text's fewest presses by solving each distinct word once and then chaining the words in
 * text order. The constructor cuts the text into distinct words and a sequence of indices into
 * them. SolveWords fills a table per word with the cheapest ways from each space key to each space
 * key, and Combine walks the sequence through those tables. Combine must therefore get costs
 * solved for the same layout.
 */
#include "FoldedCost.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <map>

#include "Alphabet.h"
#include "Grid.h"
#include "LayoutFile.h"
#include "Predict.h"

namespace {
// Marks a way that does not exist; a quarter of the int range leaves room to add prices without
// overflow.
constexpr int kInfinity = INT_MAX / 4;
constexpr int kSpaceBit = kLetterIndexCount;  // after every letter index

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

  // Holds one way per cell, the cheaper: ways that meet on a cell cost the same from there on, so
  // the dearer can never win.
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

FoldedCost::FoldedCost(const AnsiString& foldedText, const WordListIndex& list, PressPrice price) : price_(price) {
  std::map<AnsiString, int> ids;
  std::size_t start = 0;
  // Only a space closes a word, so the text must end with one. "a b a " gives the words a, b and
  // the sequence 0, 1, 0.
  for (std::size_t i = 0; i < foldedText.size(); ++i) {
    if (foldedText[i] != ' ') continue;
    AnsiString word = foldedText.substr(start, i - start);
    start = i + 1;
    auto [it, fresh] = ids.emplace(word, static_cast<int>(words_.size()));
    if (fresh) {
      words_.push_back(word);
      options_.push_back(list.Find(word));
      // Each word is typed with its space, so a moved space key concerns every word.
      std::uint64_t mask = Bit(' ');
      for (char c : word) mask |= Bit(c);
      masks_.push_back(mask);
    }
    sequence_.push_back(it->second);
  }
  characters_ = static_cast<long long>(foldedText.size());
  // Otherwise likeliest_ stays empty, which is how Rest knows that the cursor stays on the pressed
  // key.
  if (!price_.predictCursor || !price_.KeepsCursor()) return;
  for (const AnsiString& word : words_) {
    std::vector<AnsiString>& guesses = likeliest_.emplace_back();
    for (std::size_t i = 0; i <= word.size(); ++i) guesses.push_back(LikeliestNext(word.substr(0, i)));
  }
}

// The cell where the cursor waits after `typed` characters of the word when the last press was on
// `cell`: the nearest key of the guess, or `cell` itself when none is found.
int FoldedCost::Rest(const LayoutGraph& g, std::size_t word, std::size_t typed, int cell) const {
  if (likeliest_.empty()) return cell;
  // After the word's space the next word has not begun: its guess is the empty prefix's.
  const AnsiString& guess = likeliest_[word][typed > words_[word].size() ? 0 : typed];
  int rest = NearestCell(guess, false, cell, [&](unsigned char b) -> const auto& { return g.charKeys[b]; },
                         [&](int from, int to) { return g.Dist(from, to); });
  return rest >= 0 ? rest : cell;
}

FoldedCost::FoldedCost(const AnsiString& foldedText, PressPrice price) : FoldedCost(foldedText, WordListIndex(), price) {}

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
    // A skipped word keeps its old rows, so `costs` must come from an earlier solve with the same
    // number of space keys; another number would shift every row.
    if (redo && !(*redo)[w]) continue;
    const AnsiString& word = words_[w];
    const WordListIndex::Options* options = useList ? options_[w] : nullptr;
    for (int e = 0; e <= s; ++e) {
      // With two space keys a word takes (2 + 1) * 2 = 6 entries, so word 3 entered at space key 1
      // starts at (3 * 3 + 1) * 2 = 20.
      int* out = &costs[(w * (s + 1) + e) * s];
      std::fill(out, out + s, kInfinity);
      // Only the text's first word can start at the first key; for the others this row stays at
      // kInfinity.
      if (e == s && sequence_[0] != static_cast<int>(w)) continue;
      if (at.size() < word.size() + 1) at.resize(word.size() + 1);
      for (std::size_t pos = 0; pos <= word.size(); ++pos) at[pos].count = 0;
      at[0].Keep(e == s ? 0 : Rest(g, w, word.size() + 1, spaces[e]), 0);
      for (std::size_t pos = 0; pos < word.size(); ++pos) {
        const std::vector<std::int16_t>& keys = g.charKeys[static_cast<unsigned char>(word[pos])];
        const Ways& from = at[pos];
        for (int k = 0; k < from.count; ++k) {
          const Way& way = from.way[k];
          // On the five keys a letter two arrows away adds 3 presses: two arrows and Enter.
          for (int key : keys) at[pos + 1].Keep(Rest(g, w, pos + 1, key), way.cost + price_.Key(g, way.cell, key));
          if (!options || pos >= options->size() || (*options)[pos].empty()) continue;
          for (const WordListIndex::Option& o : (*options)[pos])
            if (o.asListed)
              at[o.length].Keep(Rest(g, w, static_cast<std::size_t>(o.length), g.wordsKey),
                                way.cost + price_.List(g, way.cell, o.item));
        }
      }
      const Ways& last = at[word.size()];
      // The cell kept here is the space key itself; the move to the next word's guess is made when
      // that word is entered.
      for (int k = 0; k < last.count; ++k)
        for (int x = 0; x < s; ++x) out[x] = std::min(out[x], last.way[k].cost + price_.Key(g, last.way[k].cell, spaces[x]));
    }
  }
}

// Keeps in now[x] the fewest presses for the words so far, ending on space key x. With now = {5,
// 7} and ways to key 0 costing 4 and 1, next[0] is min(9, 8) = 8.
long long FoldedCost::Combine(const LayoutGraph& g, const std::vector<int>& costs) const {
  const int s = static_cast<int>(g.charKeys[static_cast<unsigned char>(' ')].size());
  if (s == 0 || sequence_.empty()) return LLONG_MAX;
  std::vector<long long> now(s), next(s);
  // Row s of the first word's table is the start from the first key.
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

std::uint64_t FoldedCost::Bit(char c) {
  return std::uint64_t{1} << (c == ' ' ? kSpaceBit : LetterIndex(static_cast<unsigned char>(c)));
}

// Two passes are needed because the constructor only looks options up: the first finds the
// distinct words, For gives each its options, and the second picks them up.
FoldedCost FoldedCostWithList(const AnsiString& foldedText, WordListIndex& list, PressPrice price) {
  {
    FoldedCost words(foldedText, list);  // only for its distinct words
    for (const AnsiString& w : words.Words()) list.For(w);
  }
  return FoldedCost(foldedText, list, price);
}
