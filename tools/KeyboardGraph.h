// The keyboard as the typing-cost tool sees it: for every layout of a layouts file, each key's role and
// place, the cell that one arrow release leads to from each key, and the fewest arrow presses between
// any two keys. The keys are read off the program's own keyboard, built headless on the real window;
// the moves come from the grid's one cursor rule (LayoutGrid::Step), which Mat::EMove follows too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Grid.h"
#include "System.h"

struct KeyInfo {
  KeyRole role = KeyRole::Character;
  unsigned char ch = 0;  // what a character key types
  int target = -1;       // the layout a switch key calls
  int row = 0, col = 0;
  int left = 0, top = 0, width = 0, height = 0;  // on the keyboard frame, in pixels
  std::string caption;                           // UTF-8
};

constexpr std::uint16_t kUnreachable = 0xFFFF;

struct LayoutGraph {
  std::string name;  // UTF-8
  int cols = 0, rows = 0;
  std::vector<KeyInfo> keys;                            // by cell index, row by row
  std::vector<std::array<std::int16_t, kArrowCount>> step;  // by Arrow: the cell one arrow release leads to
  std::vector<std::array<bool, kArrowCount>> wraps;         // by Arrow: whether that step goes round the grid
  std::vector<std::uint16_t> dist;                      // [from * keys.size() + to]: fewest arrow presses
  std::vector<std::int8_t> firstArrow;                  // the first arrow of one shortest way; -1 on the spot
  std::vector<std::int16_t> rowFirst;                   // by row: the row's first key (LayoutGrid::FirstOfRow)
  std::vector<std::uint8_t> scanRow, scanKey;           // by cell: a scan's nexts down the rows to its row, then
                                                        // along that row to it, from the top row
  std::array<std::vector<std::int16_t>, 256> charKeys;  // the cells that type each byte
  std::vector<int> switchKey;                           // by target layout; -1 for itself
  int wordsKey = -1;                                    // the "СЛОВА" key

  int Cells() const { return static_cast<int>(keys.size()); }
  int Dist(int from, int to) const { return dist[from * keys.size() + to]; }
  // Fills dist and firstArrow from step.
  void ComputeDistances();
  // Fills scanRow and scanKey from step, wraps and rowFirst, as the scanner walks: Down from a row's first
  // key to the next row until the step wraps to the top, Right along a row until it wraps to the row's start.
  void ComputeScanSteps();
};

struct KeyboardGraph {
  std::vector<LayoutGraph> layouts;
  int frameWidth = 0, frameHeight = 0;
};

// Builds the program's keyboard from the layouts file at `path`, with the extra command keys `extras`,
// and reads its graph. A file the program would not take whole (its own reader's message, in UTF-8) or
// one without layouts fills `error`.
KeyboardGraph ProbeKeyboard(const std::string& path, std::string& error, const ExtraKeys& extras = {});
