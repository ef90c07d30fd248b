// The screen benchmark's report: both windows' figures side by side as Markdown tables, with their
// ratios, on standard output.
#pragma once

#include "ChildOutput.h"

// `padsOff`, when given, is the program's start-ups with the game pads off, beside those with them on.
void Report(const Figures& program, const Figures& bare, const Figures* padsOff = nullptr);
