/*
 * Does the arithmetic of a keyboard layout: which key stands in a cell, where it lies in pixels
 * and where an arrow leads. Cells are numbered row by row from 0, first the characters, then the
 * switch keys, then the commands. The constructor fixes the command order, the row count and the
 * key size, and the other methods compute from these without changing them. One table of command
 * roles serves both the captions and the names by which extra keys are chosen.
 */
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

struct CommandKey {
  KeyRole role;
  const char* caption;
  const char* name;  // an extra key's name in the settings; null for the four every keyboard has
};
const CommandKey kCommandKeys[] = {
    {KeyRole::Erase, "<-", nullptr},          {KeyRole::Text, "ТЕКСТ", nullptr},
    {KeyRole::Words, "СЛОВА", nullptr},       {KeyRole::Exit, "ВЫХОД", nullptr},
    {KeyRole::Speak, "СКАЗАТЬ", "speak"},     {KeyRole::New, "НОВЫЙ ТЕКСТ", "new"},
    {KeyRole::EraseWord, "СТЕРЕТЬ СЛОВО", "erase-word"}, {KeyRole::Send, "ОТПРАВИТЬ", "send"},
};
}  // namespace

const char* CommandCaption(KeyRole role) {
  for (const CommandKey& key : kCommandKeys)
    if (key.role == role) return key.caption;
  return nullptr;
}

namespace {
// A Russian letter of code page 1251 (Ё and ё stand apart from the rest) or a Latin one.
bool IsLetterByte(unsigned char c) {
  return c >= 0xC0 || c == 0xA8 || c == 0xB8 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

// An empty key string counts as figures too, as it holds no letter.
bool IsFiguresLayout(const std::string& keys) {
  return std::none_of(keys.begin(), keys.end(), [](char c) { return IsLetterByte(static_cast<unsigned char>(c)); });
}

bool IsMark(char ch) { return ch != ' ' && !(ch >= '0' && ch <= '9') && !IsLetterByte(static_cast<unsigned char>(ch)); }

bool ExtraKeyNamed(const std::string& name, KeyRole& role) {
  for (const CommandKey& key : kCommandKeys)
    if (key.name && name == key.name) {
      role = key.role;
      return true;
    }
  return false;
}

ExtraKeys ExtraKeysNamed(const std::vector<std::string>& names) {
  ExtraKeys keys;
  KeyRole role;
  for (const std::string& name : names)
    if (ExtraKeyNamed(name, role)) keys.push_back(role);
  return keys;
}

int LayoutRows(int cols, int keyCount, int layoutCount, int extraCount) {
  // Rounds up: 33 characters, 3 layouts and no extras make 33 + 2 + 4 = 39 keys, and with 8
  // columns (39 + 7) / 8 = 5 rows. The sum is a long long so that large counts do not overflow.
  long long total = static_cast<long long>(keyCount) + (layoutCount - 1) + kCommandCount + extraCount;
  return static_cast<int>((total + cols - 1) / cols);
}

int KeyWidth(int frameWidth, int cols) { return (frameWidth - kFrameMarginX) / cols; }

int KeyHeight(int frameHeight, int rows) { return (frameHeight - kFrameMarginY) / rows; }

// Members are initialised in the order the class declares them, so rows_ must stay ahead of
// keyHeight_, which is worked out from it.
LayoutGrid::LayoutGrid(int keyCount, int cols, int layoutCount, int index, int frameWidth, int frameHeight,
                       const ExtraKeys& extras)
    : keyCount_(keyCount),
      cols_(cols),
      layoutCount_(layoutCount),
      index_(index),
      total_(LayoutKeyCount(keyCount, layoutCount, static_cast<int>(extras.size()))),
      rows_(LayoutRows(cols, keyCount, layoutCount, static_cast<int>(extras.size()))),
      keyWidth_(KeyWidth(frameWidth, cols)),
      keyHeight_(KeyHeight(frameHeight, rows_)) {
  commands_.reserve(kCommandCount + extras.size());
  for (int d = 0; d < kCommandCount - 1; ++d) commands_.push_back(kCommandRoles[d]);
  for (KeyRole role : extras) commands_.push_back(role);
  commands_.push_back(kCommandRoles[kCommandCount - 1]);
}

LayoutGrid LayoutGrid::OnFrame(int frameWidth, int frameHeight) const {
  LayoutGrid grid = *this;
  grid.keyWidth_ = KeyWidth(frameWidth, cols_);
  grid.keyHeight_ = KeyHeight(frameHeight, rows_);
  return grid;
}

KeyPlace LayoutGrid::Place(int cell) const {
  KeyPlace p{KeyRole::Character, -1, cell / cols_, cell % cols_, 0, 0, keyWidth_, keyHeight_};
  p.left = kOriginX + keyWidth_ * p.col;
  p.top = kOriginY + keyHeight_ * p.row;
  const int switches = keyCount_;
  // With 33 characters and 3 layouts, cells 0 to 32 are characters, 33 and 34 switches, and 35
  // onwards commands.
  const int commands = keyCount_ + layoutCount_ - 1;
  if (cell >= commands) {
    p.role = commands_[cell - commands];
  } else if (cell >= switches) {
    int j = cell - switches;
    p.role = KeyRole::Switch;
    // Steps over the layout's own index: for layout 1 of 0 to 2, j = 0 calls 0 and j = 1 calls 2.
    p.target = j >= index_ ? j + 1 : j;
  }
  // Of 39 keys in 8 columns the last is cell 38 in column 6, so it is two keys wide.
  if (cell == total_ - 1) p.width = (cols_ - p.col) * keyWidth_;  // reaches the right edge of the grid
  return p;
}

int LayoutGrid::CellOf(KeyRole command) const {
  for (std::size_t d = 0; d < commands_.size(); ++d)
    if (commands_[d] == command) return keyCount_ + layoutCount_ - 1 + static_cast<int>(d);
  return -1;
}

int LayoutGrid::FirstOfRow(int row) const { return row * cols_; }

int LayoutGrid::LastOfRow(int row) const { return std::min(FirstOfRow(row) + cols_, total_) - 1; }

int LayoutGrid::Step(int cell, Arrow arrow) const {
  const int last = total_ - 1;
  int row = cell / cols_, col = cell % cols_;
  // The last key covers the rest of its row. Without this case, Right from cell 38 of 39 would aim
  // at the empty cell 39, be pulled back to 38, and the cursor would stick.
  if (cell == last && arrow == Arrow::Right) return FirstOfRow(row);
  const int a = static_cast<int>(arrow);
  // Adding cols_ keeps the remainder from going negative when Left starts in column 0.
  col = (col + kColumnStep[a] + cols_) % cols_;
  row = (row + kRowStep[a] + rows_) % rows_;
  const int next = row * cols_ + col;
  return next > last ? last : next;
}

// Compares the places before and after the step; one that stays put, as Up in a one-row grid, is
// no wrap.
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
