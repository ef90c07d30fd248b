/*
 * Keeps the candidate words sorted by their letter indices, so that words sharing a prefix stand
 * side by side in listing order. A Fenwick tree counts the held words before any place, and an
 * item's number in a prefix's list is the difference of two such counts. The pool is fixed once
 * constructed; after that only Set changes anything, and it keeps the flags, the count and the
 * tree in step.
 */
#include "PoolListing.h"

#include <algorithm>

#include "Alphabet.h"

std::string TPoolListing::Key(const AnsiString& word) {
  std::string key(word.size(), '\0');
  for (std::size_t i = 0; i < word.size(); ++i)
    key[i] = static_cast<char>(1 + LetterIndex(static_cast<unsigned char>(word[i])));
  return key;
}

TPoolListing::TPoolListing(std::vector<AnsiString> words) {
  std::vector<std::pair<std::string, AnsiString>> keyed;
  // The move is only a cast until emplace_back builds the pair, so Key still reads the whole word.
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
  // Setting a flag to the value it has must change nothing, or the tree would count the word
  // twice.
  if (Holds(id) == held) return;
  held_[id] = held;
  heldCount_ += held ? 1 : -1;
  // i & (~i + 1) is the lowest set bit of i. With 10 words, id 4 updates tree cells 5, 6 and 8.
  for (std::size_t i = id + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += held ? 1 : -1;
}

long TPoolListing::Before(std::size_t end) const {
  long n = 0;
  // Before(7) adds cells 7, 6 and 4, which together cover the first seven words.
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
    // In sorted order a word adds only the nodes past what it shares with the held word before it:
    // "ab", "abc", "ad" add 2, 1 and 1, so 5 with the root.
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
    // A word sorts before its own extensions, so if the prefix is itself in the pool, Lower lands
    // exactly on it.
    if (at < keys_.size() && keys_[at].size() == k && key.compare(0, k, keys_[at]) == 0 && held_[at]) heads.push_back(at);
  }
  if (heads.empty()) return options;
  const std::size_t longest = keys_[heads.back()].size();
  for (std::size_t i = 1; i < longest; ++i) {
    const long first = Before(Lower(key.substr(0, i)));
    for (std::size_t h : heads) {
      if (keys_[h].size() <= i) continue;
      // With 12 held words before h and 9 before the prefix's first word, h is item 3, counted
      // from 0.
      const long item = Before(h) - first;
      if (item >= kListLimit) break;  // later heads are listed later still
      options[i].push_back(WordListIndex::Option{static_cast<int>(keys_[h].size()), static_cast<int>(item), true, false});
    }
  }
  return options;
}
