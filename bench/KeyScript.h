// The keys both windows of the screen benchmark are given: the same script for each, made from the
// shipped layouts file's first layout and the keyboard's own grid.
#pragma once

#include <vector>

#include "ScreenProbe.h"

// Presses that reach and click keys until `enterPresses` Enter presses are made: typing short words,
// erasing, and choosing from the word list. Empty when "set.inf" in the working folder has no layout.
std::vector<KeyStep> Script(int enterPresses);
