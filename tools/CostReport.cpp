#include "CostReport.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <map>
#include <sstream>

#include "Ansi.h"
#include "Letters.h"

// ---- Replaying the cheapest way ----

const char* PressName(WORD key) {
  switch (key) {
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    default: return "Enter";
  }
}

void WalkPresses(const KeyboardGraph& keyboard, const KeyboardState& start, const CostRun& run,
                 const std::function<void(const Press&)>& press, const std::function<void(std::size_t)>& unitDone) {
  KeyboardState state = start;
  for (std::size_t u = 0; u < run.path.size(); ++u) {
    for (const Action& a : run.path[u]->actions) {
      const LayoutGraph& layout = keyboard.layouts[a.layout];
      int cursor = state.Cursor(a.layout);
      while (cursor != a.cell) {
        int arrow = layout.firstArrow[cursor * layout.Cells() + a.cell];
        press(Press{a.layout, cursor, static_cast<WORD>(VK_LEFT + arrow)});
        cursor = layout.step[cursor][arrow];
      }
      press(Press{a.layout, cursor, VK_RETURN});
      state.SetCursor(a.layout, cursor);
      if (a.kind == Action::Switch) state.Show(layout.keys[cursor].target);
      if (a.kind == Action::List) {
        for (int i = 0; i < a.item; ++i) press(Press{a.layout, -1, VK_DOWN});
        press(Press{a.layout, -1, VK_RETURN});
      }
    }
    if (unitDone) unitDone(u);
  }
}

// ---- Gathering the figures ----

namespace {
std::string WordOf(const AnsiString& unit) { return Utf8(unit.substr(0, LetterRunLength(unit))); }
}  // namespace

CostReport MakeReport(const KeyboardGraph& keyboard, const KeyboardState& start, const CostRun& letters,
                      const CostRun& withList, std::size_t top) {
  CostReport r;
  r.characters = withList.characters;
  r.skipped = withList.skipped;
  r.words = withList.words;
  r.wordsFromList = withList.wordsFromList;
  r.lettersPresses = letters.presses;
  r.presses = withList.presses;
  for (const LayoutGraph& layout : keyboard.layouts) r.keyPresses.emplace_back(layout.Cells(), 0);
  std::map<std::tuple<int, int, int>, long long> moves;
  int lastLayout = -1, lastKey = -1;
  long long walked = 0;
  WalkPresses(keyboard, start, withList, [&](const Press& p) {
    ++walked;
    if (p.cell < 0) {
      ++r.listPresses;
      return;
    }
    ++r.keyPresses[p.layout][p.cell];
    if (p.key != VK_RETURN) return;
    if (lastLayout == p.layout && lastKey != p.cell) ++moves[{p.layout, lastKey, p.cell}];
    lastLayout = p.layout;
    lastKey = p.cell;
  });
  assert(walked == withList.presses);
  for (const auto& [move, count] : moves)
    r.moves.push_back(CostReport::Move{std::get<0>(move), std::get<1>(move), std::get<2>(move), count});
  std::stable_sort(r.moves.begin(), r.moves.end(), [](auto& a, auto& b) { return a.count > b.count; });
  if (r.moves.size() > top) r.moves.resize(top);

  std::map<std::string, CostReport::Word> words;
  for (std::size_t u = 0; u < withList.units.size(); ++u) {
    std::string w = WordOf(withList.units[u]);
    if (w.empty()) continue;
    CostReport::Word& entry = words.emplace(w, CostReport::Word{w, 0, 0}).first->second;
    ++entry.count;
    entry.presses += withList.path[u]->cost;
  }
  for (auto& [w, entry] : words) r.dearest.push_back(entry);
  std::stable_sort(r.dearest.begin(), r.dearest.end(), [](auto& a, auto& b) { return a.presses > b.presses; });
  if (r.dearest.size() > top) r.dearest.resize(top);
  return r;
}
