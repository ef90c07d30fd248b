// The price of the user's choices on the five keys, in presses: the one model of costs that both counts
// (TypingCost, FoldedCost) and the report use. A scan prices the same choices beside it (ScanPrice.h);
// PressPrice.h picks one of the two for a count.
#pragma once

#include "KeyboardGraph.h"

// The arrows to a key and Enter on it.
inline int KeyCost(const LayoutGraph& layout, int from, int key) { return layout.Dist(from, key) + 1; }
// An item of the word list: the arrows to "СЛОВА", Enter, one Down per item, Enter.
inline int ListCost(const LayoutGraph& layout, int from, int item) { return layout.Dist(from, layout.wordsKey) + 2 + item; }
