// The current word: the run of letters (and hyphens) that ends at the editor's caret. Selecting it
// and listing its completions is what every change of the text ends with.
#pragma once

class TMemo;
class TListBox;

// Selects the current word of `editor` (or, with no letter before the caret, the one byte before it,
// or nothing at the very start) and fills `list` with its completions.
void SelectCurrentWord(TMemo* editor, TListBox* list);
