// The text's cost as a chain of min-plus products, one s × s matrix per word after the first (its cost
// from each space key to each), in a segment tree: changing a few rare words updates a few paths of
// the tree instead of running through the whole text as FoldedCost::Combine does. Both give the same
// total; Combine stays the reference, and the word climber falls back on it for changes to frequent words.
#pragma once

#include <climits>
#include <cstddef>
#include <vector>

#include "FoldedCost.h"

class TCostChain {
 public:
  // `spaces`: the keys that type a space on the layout the costs are solved on.
  TCostChain(const FoldedCost& cost, int spaces);

  // From FoldedCost::SolveWords' costs of every word.
  void Build(const std::vector<int>& costs);
  // After the costs of `words` changed.
  void Update(const std::vector<int>& words, const std::vector<int>& costs);
  // What FoldedCost::Combine gives for the same costs.
  long long Total(const std::vector<int>& costs) const;
  // How many places of the text the words take.
  std::size_t Occurrences(const std::vector<int>& words) const;

 private:
  static constexpr int kNone = INT_MAX / 4;
  int* At(std::size_t node) { return &tree_[node * s_ * s_]; }
  const int* At(std::size_t node) const { return &tree_[node * s_ * s_]; }
  void SetLeaf(std::size_t i, const std::vector<int>& costs);
  void Join(std::size_t n);

  const FoldedCost& cost_;
  int s_;
  std::size_t leaves_ = 1;
  std::vector<int> tree_;
  std::vector<std::vector<int>> positions_;  // by word: its places in the text after the first
  std::vector<std::size_t> dirty_, next_;
};
