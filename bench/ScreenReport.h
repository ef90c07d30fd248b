// The screen benchmark's report: both windows' figures side by side as Markdown tables, with their
// ratios, on standard output.
#pragma once

#include "ChildOutput.h"

void Report(const Figures& program, const Figures& bare);
