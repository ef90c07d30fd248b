// fivekeys-cost --optimize: a search for the key line (order, column count, repeated keys) with the
// fewest presses per character, word list included, on a folded training text. Simulated annealing
// runs in several threads side by side; each candidate is scored exactly (FoldedCost). The grid's moves
// for each column count and key count are read off the program's own keyboard before the threads start.
#pragma once

#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "KeyboardGraph.h"
#include "TypingCost.h"

struct SearchSettings {
  int minutes = 5;
  int threads = 2;
  int seed = 1;
  int maxKeys = 60;  // the longest key line tried
  int minCols = 4, maxCols = 16;
  std::string start;  // a layouts file to go on from (its first layout), cooler; empty: start afresh
};

// The exact cost of a folded text (lower-case words, one space after each) on the first layout of a
// two-layout keyboard whose second layout is in capitals, as TypingCost finds it: capitals and switching
// never help such a text, so only the first layout's cursor matters, and a word's cheapest ways from each
// key that types a space are solved once per candidate.
class FoldedCost {
 public:
  // `list` must already hold the options of every word of the text (WordListIndex::For).
  FoldedCost(const AnsiString& foldedText, const WordListIndex& list);

  // Presses for the whole text on `layout` (the first layout of the keyboard); with useList false,
  // letter by letter.
  long long Presses(const LayoutGraph& layout, bool useList) const;
  long long Characters() const { return characters_; }

  // The two halves of Presses, for a search that changes a few keys at a time. `costs` holds, for each
  // word, its cheapest ways between the space keys; only the words `redo` marks (all, when null) are
  // solved again.
  void SolveWords(const LayoutGraph& layout, bool useList, std::vector<int>& costs,
                  const std::vector<bool>* redo) const;
  long long Combine(const LayoutGraph& layout, const std::vector<int>& costs) const;
  // Per word, a bit for each character it holds (letter index; bit 34 the space).
  const std::vector<std::uint64_t>& Masks() const { return masks_; }
  const std::vector<AnsiString>& Words() const { return words_; }

 private:
  std::vector<AnsiString> words_;                    // distinct
  std::vector<const WordListIndex::Options*> options_;
  std::vector<int> sequence_;                        // the text as word ids
  std::vector<std::uint64_t> masks_;
  long long characters_ = 0;
};

// Writes the two-layout file (lower case, then capitals) for a key line; builds the case tables itself.
std::string LayoutFileText(const AnsiString& keys, int cols);

int RunLayoutSearch(const AnsiString& foldedText, const SearchSettings& settings, const std::string& outPath,
                    std::ostream& out, std::ostream& err);
