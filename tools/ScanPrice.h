// The price of the user's choices made by scanning, in scan steps: each `next` and each `select` (with one
// switch the clock makes the nexts; each is a step all the same). After every press the scan starts again
// at the top row, so a key's price does not hang on where the last one was: the rows down to its row, a
// select, the keys along the row up to it, a select. The steps are the graph's (LayoutGraph::scanRow and
// scanKey), walked by the grid's cursor rule as the scanner walks it.
#pragma once

#include "KeyboardGraph.h"

// The rows, select, the keys, select.
inline int ScanKeyCost(const LayoutGraph& layout, int key) { return layout.scanRow[key] + layout.scanKey[key] + 2; }
// "СЛОВА" as a key, then one next per item above the chosen one and a select.
inline int ScanListCost(const LayoutGraph& layout, int item) { return ScanKeyCost(layout, layout.wordsKey) + item + 1; }
