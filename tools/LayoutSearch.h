// fivekeys-cost --optimize: a search for the key line (order, column count, repeated keys) with the
// fewest presses per character, word list included, on a folded training text. Simulated annealing
// runs in several threads side by side; each candidate is scored exactly (FoldedCost). The grid's moves
// for each column count and key count are read off the program's own keyboard before the threads start.
#pragma once

#include <ostream>
#include <cstdint>
#include <map>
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
  // Without a list index: every word starts with no options until SetOptions gives it some.
  explicit FoldedCost(const AnsiString& foldedText);

  // Points word `word` (an index into Words) at its options; they must outlive every later solve.
  void SetOptions(std::size_t word, const WordListIndex::Options* options) { options_[word] = options; }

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
  const std::vector<int>& Sequence() const { return sequence_; }  // the text as indices into Words

 private:
  std::vector<AnsiString> words_;                    // distinct
  std::vector<const WordListIndex::Options*> options_;
  std::vector<int> sequence_;                        // the text as word ids
  std::vector<std::uint64_t> masks_;
  long long characters_ = 0;
};

// A key line of the first layout: its characters cell by cell and its column count.
struct KeyLine {
  AnsiString keys;
  int cols = 11;
};

// The grid of each (column count, key count) the search may try, read once off the program's keyboard.
class LayoutGrids {
 public:
  explicit LayoutGrids(const SearchSettings& settings);
  // The layout graph of a key line: the grid of its size, its characters on cells 0..length-1.
  void Fill(const KeyLine& line, LayoutGraph& g) const;
  int frameWidth = 0, frameHeight = 0;  // the keyboard frame's

 private:
  std::map<std::pair<int, int>, LayoutGraph> graphs_;
};

// Presses per character of the folded text behind `cost` on a key line, with the word list.
double LineKspc(const LayoutGrids& grids, const FoldedCost& cost, const KeyLine& line);

// Anneals from `start` for `seconds` in settings.threads searches side by side (the first from `start`
// itself, the others from `start` too) and returns the best line found; `hot` is the starting temperature
// in presses per character. Progress goes to `err`.
KeyLine AnnealLayout(const LayoutGrids& grids, const FoldedCost& cost, const KeyLine& start, double seconds,
                     double hot, const SearchSettings& settings, std::ostream& err);

// The alphabetical line of the shipped example, and a layouts file's first layout as a line the search
// can go on from (CostError when it is not one).
KeyLine ExampleLine();
KeyLine ReadStartLine(const std::string& path, const LayoutGrids& grids, const SearchSettings& settings);

// Writes the two-layout file (lower case, then capitals) for a key line; builds the case tables itself.
std::string LayoutFileText(const AnsiString& keys, int cols);

int RunLayoutSearch(const AnsiString& foldedText, const SearchSettings& settings, const std::string& outPath,
                    std::ostream& out, std::ostream& err);
