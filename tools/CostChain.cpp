/*
 * Holds one cost matrix per word after the first in the leaves of a power-of-two tree, and in each
 * inner node the min-plus product of its children in text order, so node 1 covers them all. Build
 * must run before Update or Total, as the constructor sets up just the places and the padding.
 * Update then rejoins the ancestors of the changed leaves, level by level.
 */
#include "CostChain.h"

#include <algorithm>

TCostChain::TCostChain(const FoldedCost& cost, int spaces) : cost_(cost), s_(spaces) {
  const std::vector<int>& sequence = cost.Sequence();
  positions_.resize(cost.Words().size());
  for (std::size_t i = 1; i < sequence.size(); ++i) positions_[sequence[i]].push_back(static_cast<int>(i));
  leaves_ = 1;
  while (leaves_ < std::max<std::size_t>(1, sequence.size() - 1)) leaves_ *= 2;
  tree_.assign(2 * leaves_ * s_ * s_, kNone);
  for (std::size_t n = 0; n < 2 * leaves_; ++n)
    for (int e = 0; e < s_; ++e) At(n)[e * s_ + e] = 0;  // the identity pads the tail
}

void TCostChain::Build(const std::vector<int>& costs) {
  for (std::size_t i = 1; i < cost_.Sequence().size(); ++i) SetLeaf(i, costs);
  for (std::size_t n = leaves_ - 1; n >= 1; --n) Join(n);
}

void TCostChain::Update(const std::vector<int>& words, const std::vector<int>& costs) {
  dirty_.clear();
  for (int w : words)
    for (int i : positions_[w]) {
      SetLeaf(static_cast<std::size_t>(i), costs);
      // Place i is leaf leaves_ + i - 1: with 8 leaves, place 3 is node 10 and its parent node 5.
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

long long TCostChain::Total(const std::vector<int>& costs) const {
  // After a word's s_ rows, one per space key before it, comes one more row, used for the word
  // that opens the text.
  const int* entry = &costs[(static_cast<std::size_t>(cost_.Sequence()[0]) * (s_ + 1) + s_) * s_];
  const int* all = At(1);
  long long best = LLONG_MAX;
  for (int k = 0; k < s_; ++k)
    for (int x = 0; x < s_; ++x) best = std::min(best, static_cast<long long>(entry[k]) + all[k * s_ + x]);
  return best;
}

std::size_t TCostChain::Occurrences(const std::vector<int>& words) const {
  std::size_t n = 0;
  for (int w : words) n += positions_[w].size();
  return n;
}

void TCostChain::SetLeaf(std::size_t i, const std::vector<int>& costs) {
  const int* c = &costs[static_cast<std::size_t>(cost_.Sequence()[i]) * (s_ + 1) * s_];
  std::copy(c, c + s_ * s_, At(leaves_ + i - 1));
}

void TCostChain::Join(std::size_t n) {
  const int* a = At(2 * n);
  const int* b = At(2 * n + 1);
  int* out = At(n);
  for (int e = 0; e < s_; ++e)
    for (int x = 0; x < s_; ++x) {
      int best = kNone;
      // kNone is INT_MAX / 4, so the sum of two such entries stays within int.
      for (int k = 0; k < s_; ++k) best = std::min(best, a[e * s_ + k] + b[k * s_ + x]);
      out[e * s_ + x] = std::min(best, kNone);
    }
}
