// The candidates of the dictionary search in the trie's listing order, and which of them the dictionary
// holds now: what the program's word list would offer for a dictionary of exactly the words held, without
// building that dictionary. A test holds it to the program's own ShowCompletions.
#pragma once

#include <string>
#include <vector>

#include "Completion.h"
#include "TypingCost.h"

// The pool of candidate words in the trie's listing order, and which of them the dictionary holds now.
// Answers what WordListIndex::For answers for the dictionary made of exactly the words held.
class TPoolListing {
 public:
  // `words`: lower-case words of letters (code page 1251); repeats are dropped.
  explicit TPoolListing(std::vector<AnsiString> words);

  std::size_t Size() const { return words_.size(); }
  const AnsiString& Word(std::size_t id) const { return words_[id]; }
  bool Holds(std::size_t id) const { return held_[id] != 0; }
  void Set(std::size_t id, bool held);
  std::size_t HeldCount() const { return heldCount_; }
  // The pool's place of a word; -1 when it is not in the pool.
  long Find(const AnsiString& word) const;
  // Trie nodes of the dictionary of the held words, the root included (NodeCount - 1 once loaded).
  long long TrieNodes() const;

  // The options the word list gives `run` (as WordListIndex::For, for a lower-case run).
  WordListIndex::Options OptionsFor(const AnsiString& run) const;

  // The words whose options change when `id` is added or removed: every run with a prefix that `id`
  // shares and under which `id` is among the first listed. Calls `visit(prefixKey)` for each such prefix.
  template <class Visit>
  void ChangedPrefixes(std::size_t id, Visit visit) const;

  // The letter-index key of a word: one byte per letter, in the listing's order.
  static std::string Key(const AnsiString& word);

 private:
  std::size_t Lower(const std::string& key) const;  // the first pool word whose key is not below `key`
  long Before(std::size_t end) const;               // held words in [0, end)

  std::vector<AnsiString> words_;
  std::vector<std::string> keys_;
  std::vector<char> held_;
  std::vector<long> tree_;  // a Fenwick tree over held_
  std::size_t heldCount_ = 0;
};

template <class Visit>
void TPoolListing::ChangedPrefixes(std::size_t id, Visit visit) const {
  const std::string& key = keys_[id];
  for (std::size_t k = 1; k <= key.size(); ++k) {
    std::string prefix = key.substr(0, k);
    if (Before(id) - Before(Lower(prefix)) < kListLimit) visit(prefix);
  }
}
