// The keyboard's grid: what each key of a layout is and where it stands on the keyboard frame. A layout
// is its key string, then one switch key for every other layout, then the command keys — the four of
// every keyboard with the extra ones the user chose before the last, ВЫХОД — filled row by row from the
// top left; the last key stretches to the grid's right edge. The keyboard builds
// its keys from this, and everything that needs to know the grid (the layouts file's checks, the
// scanner, the typing-cost tool, the benchmarks' bare window) reads it here rather than working it out
// again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The four arrows, in the order of their key codes (VK_LEFT + n).
enum class Arrow : std::uint8_t { Left, Up, Right, Down };
constexpr int kArrowCount = 4;

// What a key does when clicked.
enum class KeyRole : std::uint8_t { Character, Switch, Erase, Text, Words, Exit, Speak, New, EraseWord, Send };

constexpr int kCommandCount = 4;  // the command keys that end every layout, in this order:
constexpr KeyRole kCommandRoles[kCommandCount] = {KeyRole::Erase, KeyRole::Text, KeyRole::Words, KeyRole::Exit};

// The extra command keys (`[keys] extra`), in the order the user listed them; each at most once. They
// stand after СЛОВА and before ВЫХОД, which stays last.
using ExtraKeys = std::vector<KeyRole>;
//   name        | role       | caption
//   ------------+------------+----------------
//   speak       | Speak      | СКАЗАТЬ
//   new         | New        | НОВЫЙ ТЕКСТ
//   erase-word  | EraseWord  | СТЕРЕТЬ СЛОВО
//   send        | Send       | ОТПРАВИТЬ
// The role an extra key's name stands for; false for a name that is none.
bool ExtraKeyNamed(const std::string& name, KeyRole& role);
// The keys of a list of names (the settings' `[keys] extra`), in its order; a name that is none is left out.
ExtraKeys ExtraKeysNamed(const std::vector<std::string>& names);

// The layout that holds the capitals: a word chosen from the list is typed in capitals while it is shown.
constexpr int kCapitalsLayout = 1;

// The figures layout ("Цифры"): one whose key string holds no letter (code page 1251). With return to the
// letters on, a mark typed there (a key that is neither a digit nor the blank) and then the blank show
// again the layout that was shown before it.
bool IsFiguresLayout(const std::string& keys);
bool IsMark(char ch);

// A command key's caption in UTF-8; null for a character or switch key.
const char* CommandCaption(KeyRole role);

// Every key of a layout with `keyCount` characters in a keyboard of `layoutCount` layouts and `extraCount`
// extra command keys.
constexpr int LayoutKeyCount(int keyCount, int layoutCount, int extraCount = 0) {
  return keyCount + (layoutCount - 1) + kCommandCount + extraCount;
}
// The least number of rows of `cols` columns with room for all of them.
int LayoutRows(int cols, int keyCount, int layoutCount, int extraCount = 0);
// A key's size on a frame of the given outer size; under 1 the layout cannot be used on it.
int KeyWidth(int frameWidth, int cols);
int KeyHeight(int frameHeight, int rows);

struct KeyPlace {
  KeyRole role;
  int target;  // the layout a switch key calls; -1 for every other key
  int row, col;
  int left, top, width, height;  // on the keyboard frame, in its pixels
};

// One layout's grid on a frame of a given size.
class LayoutGrid {
 public:
  // `index` is the layout's own place among the `layoutCount`: its switch keys skip it.
  LayoutGrid(int keyCount, int cols, int layoutCount, int index, int frameWidth, int frameHeight,
             const ExtraKeys& extras = {});

  int Total() const { return total_; }  // keys; cells past the last one stay empty
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  KeyPlace Place(int cell) const;
  // The same grid on a frame of another size: every key in its cell, each cell resized.
  LayoutGrid OnFrame(int frameWidth, int frameHeight) const;
  int CellOf(KeyRole command) const;  // where a command key stands; -1 for one the layout has not

  // A row's first and last key, 0 <= row < Rows(): where the scanner enters a row, and the ends of the
  // band that marks it. Every row starts in column 0; only the last row may end before the right edge.
  //   row          | first key          | last key
  //   -------------+--------------------+-----------------------------------------
  //   above the    | row * Cols()       | (row + 1) * Cols() - 1
  //   last         |                    |
  //   the last     | row * Cols()       | the layout's last key, Total() - 1
  int FirstOfRow(int row) const;
  int LastOfRow(int row) const;

  // The cursor rule: the key (cell) one arrow leads to from the key in `cell`, 0 <= cell < Total().
  //   from                  | arrow       | to
  //   ----------------------+-------------+------------------------------------------------------
  //   any key               | any         | the next cell that way; past an edge, the opposite one
  //   any key               | onto a cell | the last key: the empty cells right of it are its own
  //                         | right of the|
  //                         | last key    |
  //   the last key          | Right       | the first cell of its row (itself when it is alone)
  // Cells are numbered row by row from 0; the result is always a key. The keyboard, the typing-cost
  // tool and the benchmarks' windows move their cursors by it and by nothing else.
  int Step(int cell, Arrow arrow) const;
  // Whether that step leaves the grid through one edge and comes back through the opposite one.
  bool Wraps(int cell, Arrow arrow) const;

 private:
  int keyCount_, cols_, layoutCount_, index_;
  std::vector<KeyRole> commands_;  // the command keys in their order: the four with the extra ones
  int total_, rows_, keyWidth_, keyHeight_;
};
