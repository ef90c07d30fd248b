// How the user presses, as the counts and the searches see it: the five keys, or a scan with one switch
// or two. Every count asks it the price of a choice (a key, an item of the word list) and whether the
// cursor stays where the choice left it; nothing else in the counts differs, so the keyboard's graph, the
// dynamic programming and the searches are one for every way of pressing.
#pragma once

#include "FiveKeyPrice.h"
#include "ScanPrice.h"

struct PressPrice {
  enum class Way { FiveKeys, ScanOne, ScanTwo } way = Way::FiveKeys;
  // The program's predicting cursor ([predict] cursor): after a choice that types, the cursor of the
  // first layout or the capitals waits on the likeliest next key (window/Predict.h) instead.
  bool predictCursor = false;
  // The program's predicting scan ([predict] scan = N): after a choice that types, the N likeliest next
  // keys (window/Predict.h: RankedCells) are marked first, one step each, before the rows.
  int scanGuesses = 0;
  bool Guesses() const { return Scans() && scanGuesses > 0; }

  bool Scans() const { return way != Way::FiveKeys; }
  // A key's price from the cursor on `from`, and a list item's.
  int Key(const LayoutGraph& layout, int from, int key) const {
    return Scans() ? ScanKeyCost(layout, key) : KeyCost(layout, from, key);
  }
  int List(const LayoutGraph& layout, int from, int item) const {
    return Scans() ? ScanListCost(layout, item) : ListCost(layout, from, item);
  }
  // Whether a layout's cursor stays on the last key pressed; a scan goes back to the top row instead,
  // so the counts keep every cursor on the first key and the states stay few.
  bool KeepsCursor() const { return !Scans(); }
  const char* Unit() const { return Scans() ? "scan steps" : "presses"; }
};
