// fivekeys-cost --optimize: a search for the key line (order, column count, repeated keys) with the
// fewest presses per character, word list included, on a folded training text: the anneal (Annealer.h)
// from the shipped line and from shuffled ones, or from a given layouts file's first layout, cooler.
#pragma once

#include <ostream>
#include <string>

#include "KeyLine.h"
#include "LayoutGrids.h"

// A layouts file's first layout as a line the search can go on from; CostError when it is not one.
KeyLine ReadStartLine(const std::string& path, const LayoutGrids& grids, const SearchSettings& settings);

// Writes the layouts file of the best line to `outPath`, or to `out` when it is empty; progress to `err`.
int RunLayoutSearch(const AnsiString& foldedText, const SearchSettings& settings, const std::string& outPath,
                    std::ostream& out, std::ostream& err);
