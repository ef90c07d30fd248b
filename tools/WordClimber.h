// The dictionary search's word pass: toggles words of the pool one at a time on a fixed layout, keeping
// a change when it saves more presses on the training text than the words it adds cost. A change re-solves
// only the words it touches and recounts the text through the cost chain, or over the whole text when
// those words fill much of it.
#pragma once

#include <vector>

#include "CostChain.h"
#include "KeyboardGraph.h"
#include "PoolListing.h"
#include "TextModel.h"

class TWordClimber {
 public:
  // `text`, `pool` and `layout` must outlive the climber; `wordPrice` is in presses on the text.
  TWordClimber(TTextModel& text, TPoolListing& pool, const LayoutGraph& layout, double wordPrice);

  // Tries to toggle pool word `id`; true when the change is kept.
  bool Try(std::size_t id);

  long long Presses() const { return presses_; }  // the text's running count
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
