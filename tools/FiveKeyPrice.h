// The price of the user's choices on the five keys, in presses: the one model of costs that both counts
// (TypingCost, FoldedCost) and the report use. Another way of pressing (a scanner's steps, say) prices the
// same choices in a header of its own beside this one.
#pragma once

#include "KeyboardGraph.h"

// The arrows to a key and Enter on it.
inline int KeyCost(const LayoutGraph& layout, int from, int key) { return layout.Dist(from, key) + 1; }
// An item of the word list: the arrows to "СЛОВА", Enter, one Down per item, Enter.
inline int ListCost(const LayoutGraph& layout, int from, int item) { return layout.Dist(from, layout.wordsKey) + 2 + item; }
