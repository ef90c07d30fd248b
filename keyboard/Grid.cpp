#include "Grid.h"

#include <algorithm>
#include <string>

namespace {
// The frame's border and title take this much of its outer size; the first key's corner sits inside it.
constexpr int kFrameMarginX = 15;
constexpr int kFrameMarginY = 22;
constexpr int kOriginX = 10;
constexpr int kOriginY = 17;

// Steps of the cursor, indexed by Arrow: Left, Up, Right, Down.
constexpr int kColumnStep[kArrowCount] = {-1, 0, 1, 0};
constexpr int kRowStep[kArrowCount] = {0, -1, 0, 1};

const char* const kCommandCaptions[kCommandCount] = {"<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"};
}  // namespace

const char* CommandCaption(KeyRole role) {
  for (int d = 0; d < kCommandCount; ++d)
    if (kCommandRoles[d] == role) return kCommandCaptions[d];
  return nullptr;
}

namespace {
// A Russian letter of code page 1251 (Ё and ё stand apart from the rest) or a Latin one.
bool IsLetterByte(unsigned char c) {
  return c >= 0xC0 || c == 0xA8 || c == 0xB8 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

bool IsFiguresLayout(const std::string& keys) {
  return std::none_of(keys.begin(), keys.end(), [](char c) { return IsLetterByte(static_cast<unsigned char>(c)); });
}

bool IsMark(char ch) { return ch != ' ' && !(ch >= '0' && ch <= '9') && !IsLetterByte(static_cast<unsigned char>(ch)); }

int LayoutRows(int cols, int keyCount, int layoutCount) {
  long long total = static_cast<long long>(keyCount) + (layoutCount - 1) + kCommandCount;
  return static_cast<int>((total + cols - 1) / cols);
}

int KeyWidth(int frameWidth, int cols) { return (frameWidth - kFrameMarginX) / cols; }

int KeyHeight(int frameHeight, int rows) { return (frameHeight - kFrameMarginY) / rows; }

LayoutGrid::LayoutGrid(int keyCount, int cols, int layoutCount, int index, int frameWidth, int frameHeight)
    : keyCount_(keyCount),
      cols_(cols),
      layoutCount_(layoutCount),
      index_(index),
      total_(LayoutKeyCount(keyCount, layoutCount)),
      rows_(LayoutRows(cols, keyCount, layoutCount)),
      keyWidth_(KeyWidth(frameWidth, cols)),
      keyHeight_(KeyHeight(frameHeight, rows_)) {}

KeyPlace LayoutGrid::Place(int cell) const {
  KeyPlace p{KeyRole::Character, -1, cell / cols_, cell % cols_, 0, 0, keyWidth_, keyHeight_};
  p.left = kOriginX + keyWidth_ * p.col;
  p.top = kOriginY + keyHeight_ * p.row;
  const int switches = keyCount_;
  const int commands = keyCount_ + layoutCount_ - 1;
  if (cell >= commands) {
    p.role = kCommandRoles[cell - commands];
  } else if (cell >= switches) {
    int j = cell - switches;
    p.role = KeyRole::Switch;
    p.target = j >= index_ ? j + 1 : j;
  }
  if (cell == total_ - 1) p.width = (cols_ - p.col) * keyWidth_;  // reaches the right edge of the grid
  return p;
}

int LayoutGrid::CellOf(KeyRole command) const {
  for (int d = 0; d < kCommandCount; ++d)
    if (kCommandRoles[d] == command) return keyCount_ + layoutCount_ - 1 + d;
  return -1;
}

int LayoutGrid::FirstOfRow(int row) const { return row * cols_; }

int LayoutGrid::LastOfRow(int row) const { return std::min(FirstOfRow(row) + cols_, total_) - 1; }

int LayoutGrid::Step(int cell, Arrow arrow) const {
  const int last = total_ - 1;
  int row = cell / cols_, col = cell % cols_;
  if (cell == last && arrow == Arrow::Right) return FirstOfRow(row);
  const int a = static_cast<int>(arrow);
  col = (col + kColumnStep[a] + cols_) % cols_;
  row = (row + kRowStep[a] + rows_) % rows_;
  const int next = row * cols_ + col;
  return next > last ? last : next;
}

bool LayoutGrid::Wraps(int cell, Arrow arrow) const {
  const KeyPlace from = Place(cell), to = Place(Step(cell, arrow));
  switch (arrow) {
    case Arrow::Left: return to.col > from.col;
    case Arrow::Up: return to.row > from.row;
    case Arrow::Right: return to.col < from.col;
    case Arrow::Down: return to.row < from.row;
  }
  return false;
}
