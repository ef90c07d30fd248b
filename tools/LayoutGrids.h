// The grids the layout searches fill with key lines: one for each (column count, key count) the settings
// allow, read off the program's own keyboard once, before any search thread starts, so that scoring a
// line only places its characters.
#pragma once

#include <map>
#include <utility>

#include "KeyLine.h"
#include "KeyboardGraph.h"

class LayoutGrids {
 public:
  // Raises CostError when a grid the settings allow does not build.
  explicit LayoutGrids(const SearchSettings& settings);
  // The layout graph of a key line: the grid of its size, its characters on cells 0..length-1.
  void Fill(const KeyLine& line, LayoutGraph& g) const;
  int frameWidth = 0, frameHeight = 0;  // the keyboard frame's

 private:
  std::map<std::pair<int, int>, LayoutGraph> graphs_;
};
