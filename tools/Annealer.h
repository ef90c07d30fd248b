// The layout anneal: key lines changed a little at a time (two keys trade places, a repeated key changes,
// a repeat comes or goes, the column count moves by one), each scored exactly by FoldedCost on the grids
// read beforehand, several searches side by side in threads of their own.
#pragma once

#include <ostream>
#include <vector>

#include "FoldedCost.h"
#include "KeyLine.h"
#include "LayoutGrids.h"

// Presses per character of the folded text behind `cost` on a key line, with the word list.
double LineKspc(const LayoutGrids& grids, const FoldedCost& cost, const KeyLine& line);

// Anneals from each of `starts` in a thread of its own for `seconds`, from temperature `hot` (presses per
// character) down, and returns the best line any of them found. Progress goes to `err`.
KeyLine AnnealLayouts(const LayoutGrids& grids, const FoldedCost& cost, const std::vector<KeyLine>& starts, double seconds,
                      double hot, const SearchSettings& settings, std::ostream& err);
