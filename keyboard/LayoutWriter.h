// Writes a keyboard layouts file that ReadLayoutFile reads back as it was given: the number of layouts,
// their names a line each, then each layout's column count and key string. The writer keeps to the
// reader's rules (a line under kLayoutLineSize bytes with no line break or zero byte in it, at least one
// column); a layout that breaks them is a fault of the caller, not of a file, and is asserted.
#pragma once

#include <string>

#include "LayoutFile.h"

// The file's bytes; each entry's `line` is not read.
std::string LayoutFileText(const LayoutFile& file);

// The two layouts of one key line: `small` first, where the cursor starts, and `capitals` (the same keys
// in capitals) at kCapitalsLayout, where a word chosen from the list is typed in capitals.
LayoutFile CaseLayouts(const AnsiString& small, const AnsiString& capitals, int cols);
