// The exact cost of a folded text (lower-case words, one space after each) on the first layout of a
// two-layout keyboard whose second layout is in capitals, as TypingCost finds it: capitals and switching
// never help such a text, so only the first layout's cursor matters, and a word's cheapest ways from each
// key that types a space are solved once per layout, at the prices of one way of pressing (PressPrice).
// With the predicting cursor the dictionary's guesses for each word's prefixes are taken once, as it is
// made: the dictionary must be loaded then and stay as it is. A predicting scan (PressPrice::Guesses) is
// counted by TypingCost alone.
// The layout searches score every candidate with it; a test holds it to TypingCost.
#pragma once

#include <cstdint>
#include <vector>

#include "KeyboardGraph.h"
#include "TypingCost.h"

class FoldedCost {
 public:
  // `list` must already hold the options of every word of the text (WordListIndex::For).
  FoldedCost(const AnsiString& foldedText, const WordListIndex& list, PressPrice price = {});
  // Without a list index: every word starts with no options until SetOptions gives it some.
  explicit FoldedCost(const AnsiString& foldedText, PressPrice price = {});

  // Points word `word` (an index into Words) at its options; they must outlive every later solve.
  void SetOptions(std::size_t word, const WordListIndex::Options* options) { options_[word] = options; }

  // Presses for the whole text on `layout` (the first layout of the keyboard); with useList false,
  // letter by letter.
  long long Presses(const LayoutGraph& layout, bool useList) const;
  long long Characters() const { return characters_; }
  const PressPrice& Price() const { return price_; }

  // The two halves of Presses, for a search that changes a few keys at a time. `costs` holds, for each
  // word, its cheapest ways between the space keys; only the words `redo` marks (all, when null) are
  // solved again.
  void SolveWords(const LayoutGraph& layout, bool useList, std::vector<int>& costs,
                  const std::vector<bool>* redo) const;
  long long Combine(const LayoutGraph& layout, const std::vector<int>& costs) const;
  // Per word, the Bit of each character it holds.
  const std::vector<std::uint64_t>& Masks() const { return masks_; }
  static std::uint64_t Bit(char c);  // a letter's by its index, the space's after them
  const std::vector<AnsiString>& Words() const { return words_; }
  const std::vector<int>& Sequence() const { return sequence_; }  // the text as indices into Words

 private:
  std::vector<AnsiString> words_;                    // distinct
  std::vector<const WordListIndex::Options*> options_;
  std::vector<int> sequence_;                        // the text as word ids
  std::vector<std::uint64_t> masks_;
  // With the predicting cursor: for each word, LikeliestNext of its first i letters, i = 0..its length.
  std::vector<std::vector<AnsiString>> likeliest_;
  int Rest(const LayoutGraph& layout, std::size_t word, std::size_t typed, int cell) const;
  long long characters_ = 0;
  PressPrice price_;
};

// The cost of a folded text with the word list: `list` gets the options of each of its words.
FoldedCost FoldedCostWithList(const AnsiString& foldedText, WordListIndex& list, PressPrice price = {});
