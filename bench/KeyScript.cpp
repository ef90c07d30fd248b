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

// By Arrow.
constexpr unsigned long kArrowKeysyms[kArrowCount] = {XK_Left, XK_Up, XK_Right, XK_Down};

class TScriptWriter {
 public:
  TScriptWriter(const LayoutEntry& layout, int layoutCount)
      : keys_(layout.keys),
        grid_(static_cast<int>(layout.keys.size()), layout.cols, layoutCount, 0, kAnyFrame, kAnyFrame),
        lastRow_(grid_.Place(grid_.Total() - 1).row) {}

  std::vector<KeyStep> Write(int enterPresses) {
    for (int i = 0; enters_ < enterPresses; ++i) {
      Type(i, "enter");
      switch (i % 3) {
        case 0:  // erase two letters
          Click(grid_.CellOf(KeyRole::Erase), "enter");
          Enter("enter");
          break;
        case 1:  // into the word list, down a few, choose
          Click(grid_.CellOf(KeyRole::Words), "enter");
          for (int d = 0; d < 1 + i % 4; ++d) Key(XK_Down, "arrow");
          Enter("enter");
          break;
        default: break;
      }
      Click(Cell(' '), "enter");
    }
    return steps_;
  }

  std::vector<KeyStep> WriteForReader(int words) {
    for (int i = 0; i < words; ++i) {
      Type(i, "letter");
      if (i % 2 == 0) Click(grid_.CellOf(KeyRole::Erase), "erase");
      Click(Cell(' '), "space");
    }
    return steps_;
  }

 private:
  int Cell(char c) const { return static_cast<int>(keys_.find(c)); }
  void Type(int i, const char* kind) {
    for (char c : Ansi(kWords[i % std::size(kWords)])) Click(Cell(c), kind);
  }
  void Key(unsigned long keysym, const char* kind) {
    steps_.push_back({keysym, true, kind});
    steps_.push_back({keysym, false, "release"});
  }
  void Enter(const char* kind) {
    Key(XK_Return, kind);
    ++enters_;
  }
  void Move(Arrow arrow) {
    Key(kArrowKeysyms[static_cast<int>(arrow)], "arrow");
    cursor_ = grid_.Step(cursor_, arrow);
  }
  // Moves the focus to the key in that cell and clicks it. The moves never wrap, and leave the last
  // row only upwards, so they never cross the empty cells after the last key: the script is the same
  // whichever way a window would take them.
  void Click(int cell, const char* kind) {
    const KeyPlace to = grid_.Place(cell);
    auto at = [&] { return grid_.Place(cursor_); };
    auto vertical = [&] {
      while (at().row != to.row) Move(at().row < to.row ? Arrow::Down : Arrow::Up);
    };
    auto horizontal = [&] {
      while (at().col != to.col) Move(at().col < to.col ? Arrow::Right : Arrow::Left);
    };
    if (at().row == lastRow_) {
      vertical();
      horizontal();
    } else {
      horizontal();
      vertical();
    }
    Enter(kind);
  }

  AnsiString keys_;
  LayoutGrid grid_;
  int lastRow_;
  int cursor_ = 0, enters_ = 0;
  std::vector<KeyStep> steps_;
};

// The writer of the file's first layout, or none when it has no layout.
template <class F>
std::vector<KeyStep> WithFirstLayout(const std::string& path, F&& write) {
  LayoutFile file = ReadLayoutFile(path, kAnyFrame, kAnyFrame);
  if (file.layouts.empty()) return {};
  TScriptWriter writer(file.layouts[0], static_cast<int>(file.layouts.size()));
  return write(writer);
}
}  // namespace

std::vector<KeyStep> Script(int enterPresses) {
  return WithFirstLayout("set.inf", [&](TScriptWriter& w) { return w.Write(enterPresses); });
}

std::vector<KeyStep> ReaderScript(const std::string& path, int words) {
  return WithFirstLayout(path, [&](TScriptWriter& w) { return w.WriteForReader(words); });
}

const char* KeyName(unsigned long keysym) {
  switch (keysym) {
    case XK_Left: return "Left";
    case XK_Up: return "Up";
    case XK_Right: return "Right";
    case XK_Down: return "Down";
    case XK_Return: return "Return";
    default: return "?";
  }
}
