// What the layout searches vary: the first layout's key line (its characters cell by cell and its column
// count), the bounds they keep it in, and the layouts file a line makes (the line, then the same keys in
// capitals, and any layouts kept after them). Every line a search tries types each of the letters, the
// hyphen and the space.
#pragma once

#include <string>

#include "LayoutFile.h"
#include "PressPrice.h"
#include "System.h"

struct SearchSettings {
  int minutes = 5;
  int threads = 2;
  int seed = 1;
  int maxKeys = 60;  // the longest key line tried
  int minCols = 4, maxCols = 16;
  std::string start;  // a layouts file to go on from (its first layout), cooler; empty: start afresh
  PressPrice price;   // the way of pressing the search scores for
  LayoutFile with;    // layouts kept after the searched two (a digits layout, say), unchanged
};

// A key line of the first layout: its characters cell by cell and its column count.
struct KeyLine {
  AnsiString keys;
  int cols = 11;
};

// What every line must type: the lower-case letters, the hyphen and the space, in that order.
AnsiString KeyLineSymbols();

// The alphabetical line of the shipped example.
KeyLine ExampleLine();

// The layouts file of a line: the line, then its keys in capitals, then the layouts of `with` as they are
// (needs no BuildAlphabet first).
std::string KeyLineFile(const KeyLine& line, const LayoutFile& with = {});
