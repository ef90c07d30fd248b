#include "KeyScript.h"

#include <iterator>

#include "Ansi.h"
#include "Grid.h"
#include "LayoutFile.h"

#include <X11/keysym.h>

namespace {
const char* const kWords[] = {"про", "пол", "кот", "мир", "дом", "вод", "сто", "гор", "рук", "нов"};

// Only cells matter here, not pixels: every layout the file may hold fits a frame this large.
constexpr int kAnyFrame = 10000;

class TScriptWriter {
 public:
  TScriptWriter(const LayoutEntry& layout, int layoutCount)
      : keys_(layout.keys),
        cols_(layout.cols),
        grid_(static_cast<int>(layout.keys.size()), layout.cols, layoutCount, 0, kAnyFrame, kAnyFrame),
        lastRow_(grid_.Place(grid_.Total() - 1).row) {}

  std::vector<KeyStep> Write(int enterPresses) {
    for (int i = 0; enters_ < enterPresses; ++i) {
      AnsiString word = Ansi(kWords[i % std::size(kWords)]);
      for (char c : word) Click(static_cast<int>(keys_.find(c)));
      switch (i % 3) {
        case 0:  // erase two letters
          Click(grid_.CellOf(KeyRole::Erase));
          Enter();
          break;
        case 1:  // into the word list, down a few, choose
          Click(grid_.CellOf(KeyRole::Words));
          for (int d = 0; d < 1 + i % 4; ++d) Key(XK_Down, "arrow");
          Enter();
          break;
        default: break;
      }
      Click(static_cast<int>(keys_.find(' ')));
    }
    return steps_;
  }

 private:
  void Key(unsigned long keysym, const char* kind) {
    steps_.push_back({keysym, true, kind});
    steps_.push_back({keysym, false, "release"});
  }
  void Enter() {
    Key(XK_Return, "enter");
    ++enters_;
  }
  // Moves the focus to the key in that cell and clicks it. The moves never wrap, and leave the last
  // row only upwards, so they never cross the empty cells after the last key.
  void Click(int cell) {
    int row = cell / cols_, col = cell % cols_;
    auto vertical = [&] {
      for (; row_ < row; ++row_) Key(XK_Down, "arrow");
      for (; row_ > row; --row_) Key(XK_Up, "arrow");
    };
    auto horizontal = [&] {
      for (; col_ < col; ++col_) Key(XK_Right, "arrow");
      for (; col_ > col; --col_) Key(XK_Left, "arrow");
    };
    if (row_ == lastRow_) {
      vertical();
      horizontal();
    } else {
      horizontal();
      vertical();
    }
    Enter();
  }

  AnsiString keys_;
  int cols_;
  LayoutGrid grid_;
  int lastRow_;
  int row_ = 0, col_ = 0, enters_ = 0;
  std::vector<KeyStep> steps_;
};
}  // namespace

std::vector<KeyStep> Script(int enterPresses) {
  LayoutFile file = ReadLayoutFile("set.inf", kAnyFrame, kAnyFrame);
  if (file.layouts.empty()) return {};
  return TScriptWriter(file.layouts[0], static_cast<int>(file.layouts.size())).Write(enterPresses);
}
