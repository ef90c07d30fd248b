// fivekeys-cost --choose: a dictionary chosen for typing, and a layout searched together with it. From a
// pool of candidate forms the search keeps the subset that lowers the exact cost with the word list on
// the training text (TWordClimber), alternating with the layout anneal; the result kept is the one that
// types a validation text (never searched on) with the fewest presses. The listing the program would show
// for a subset is computed from the pool in the trie's own order (TPoolListing).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "KeyLine.h"

struct ChoiceSettings {
  SearchSettings layout;  // threads, seed, start, max keys
  double seconds = 300;   // the whole search
  int rounds = 4;         // dictionary passes, each followed by a layout anneal
  int minCount = 2;       // the first dictionary: the pool's words seen this often in the training text
  std::vector<AnsiString> startWords;  // or, when not empty, these words of the pool (to go on from a choice)
  double wordPrice = 1;   // presses on the training text a word must save to stay
};

// `training` and `validation` are folded texts; `pool` the candidate forms (code page 1251, lower case).
// Writes the layouts file to `layoutPath` and the dictionary (one word a line) to `dictionaryPath`.
int RunDictionarySearch(const AnsiString& training, const AnsiString& validation, const std::vector<AnsiString>& pool,
                        const ChoiceSettings& settings, const std::string& layoutPath,
                        const std::string& dictionaryPath, std::ostream& err);
