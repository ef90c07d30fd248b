/*
 * Joins the text's distinct words to the pool: each word's options are read from the pool, stored
 * here and handed to the cost by address. After a pool change, Touched names the words to pass to
 * RefreshWord.
 */
#include "TextModel.h"

TTextModel::TTextModel(const AnsiString& text, const TPoolListing& pool, PressPrice price)
    : cost_(text, price), pool_(pool) {
  // Sized once, before any element's address goes to cost_, so those addresses stay good.
  options_.resize(cost_.Words().size());
  for (std::size_t w = 0; w < cost_.Words().size(); ++w) {
    const std::string key = TPoolListing::Key(cost_.Words()[w]);
    for (std::size_t k = 1; k <= key.size(); ++k) byPrefix_[key.substr(0, k)].push_back(static_cast<int>(w));
  }
  Refresh();
}

void TTextModel::Refresh() {
  for (std::size_t w = 0; w < options_.size(); ++w) RefreshWord(w);
}

void TTextModel::RefreshWord(std::size_t w) {
  options_[w] = pool_.OptionsFor(cost_.Words()[w]);
  cost_.SetOptions(w, &options_[w]);
}

void TTextModel::Touched(std::size_t id, std::vector<int>& out, std::vector<char>& seen) const {
  out.clear();
  seen.assign(options_.size(), 0);
  pool_.ChangedPrefixes(id, [&](const std::string& prefix) {
    auto found = byPrefix_.find(prefix);
    if (found == byPrefix_.end()) return;
    // A word is filed under each of its prefixes, so several visited prefixes can name it; `seen`
    // lets it through once.
    for (int w : found->second)
      if (!seen[w]) seen[w] = 1, out.push_back(w);
  });
}

std::vector<long> TTextModel::Counts() const {
  std::vector<long> counts(options_.size(), 0);
  for (int w : cost_.Sequence()) ++counts[w];
  return counts;
}
