// A folded text as the dictionary search sees it: its cost (FoldedCost) and the options of each of its
// distinct words under the pool's current dictionary, with an index from each letter prefix to the words
// that begin with it, so that a change of one pool word re-reads only the words it may touch.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "FoldedCost.h"
#include "PoolListing.h"

class TTextModel {
 public:
  // Reads the options of every word from `pool`, which must outlive the model; the text is priced by `price`.
  TTextModel(const AnsiString& text, const TPoolListing& pool, PressPrice price = {});

  // Every word's options from the pool as it stands.
  void Refresh();
  void RefreshWord(std::size_t w);
  // The words that changing pool word `id` may touch, each once, into `out`.
  void Touched(std::size_t id, std::vector<int>& out, std::vector<char>& seen) const;

  const FoldedCost& Cost() const { return cost_; }
  WordListIndex::Options& OptionsOf(std::size_t w) { return options_[w]; }
  // How often each distinct word occurs.
  std::vector<long> Counts() const;

 private:
  FoldedCost cost_;
  const TPoolListing& pool_;
  std::vector<WordListIndex::Options> options_;
  std::unordered_map<std::string, std::vector<int>> byPrefix_;  // letter-index prefix → words with it
};
