/*
 * Toggles one pool word per Try, re-solves the text's words it touches and compares the new press
 * total with the running one, then keeps the change or puts it back. Between calls the pool, the
 * options, costs_ and the chain must describe the same dictionary, so a refused try has to restore
 * all four. The constructor solves the whole text once to give Try its starting total.
 */
#include "WordClimber.h"

#include <algorithm>

#include "Trie.h"

TWordClimber::TWordClimber(TTextModel& text, TPoolListing& pool, const LayoutGraph& layout, double wordPrice)
    : text_(text), pool_(pool), layout_(layout), wordPrice_(wordPrice),
      chain_(text.Cost(), static_cast<int>(layout.charKeys[static_cast<unsigned char>(' ')].size())) {
  text_.Cost().SolveWords(layout_, true, costs_, nullptr);
  presses_ = text_.Cost().Combine(layout_, costs_);
  chain_.Build(costs_);
  redo_.assign(text_.Cost().Words().size(), false);
  nodes_ = pool_.TrieNodes();
}

bool TWordClimber::Try(std::size_t id) {
  const bool adding = !pool_.Holds(id);
  // A word adds at most one node per letter, so its length bounds the growth.
  if (adding && nodes_ + static_cast<long long>(pool_.Word(id).size()) >= kNodeCapacity) return false;
  text_.Touched(id, touched_, seen_);
  // costs_ holds an equal block of numbers per word, word w's starting at w * block.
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
  // With wordPrice_ 10, a removal that raises 1000 presses to 1004 has gain 4 and is kept. A gain
  // of exactly 10 changes nothing either way, so a tie cannot flip back and forth.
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
  // Needs the restored costs_. After a wide try the chain still holds the old costs.
  if (!wide) chain_.Update(touched_, costs_);
  return false;
}
