// The figures of a CostReport as the typing-cost tool prints them: as text, as JSON, and as a heat-map
// picture (SVG) of each layout.
#pragma once

#include <ostream>
#include <string>

#include "CostReport.h"

void PrintText(std::ostream& out, const CostReport& report, const KeyboardGraph& keyboard);
void PrintJson(std::ostream& out, const CostReport& report, const KeyboardGraph& keyboard);
// One picture of every layout that took presses, stacked: keys shaded by their presses, the busiest
// moves drawn as arrows.
std::string HeatMapSvg(const CostReport& report, const KeyboardGraph& keyboard);
