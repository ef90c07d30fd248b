/*
 * Turns a priced run back into single presses and gathers them into the figures of a report.
 * WalkPresses replays the actions stored in the run's path and hands each press to a callback;
 * MakeReport supplies one that counts keys, list presses, selects and moves, then adds up word
 * costs from the path itself. The replay only follows the path, so keyboard, start state and price
 * must be those the run was made with. Of the letter-by-letter run only the total is used.
 */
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
    case kScanNext: return "Next";
    case kScanSelect: return "Select";
    default: return "Enter";
  }
}

namespace {
// A scan to the key in `cell` from the top row: down the rows, select, along the row, select; then, for
// the word list, down its items and select. The focus is on a row's first key while the row is marked.
void ScanTo(const LayoutGraph& layout, const Action& a, const std::function<void(const Press&)>& press) {
  // A row's cells must be numbered one after another, since the focus is found as rowStart + k.
  // With scanRow 2 and scanKey 1 the steps are Next, Next, Select, Next, Select. Each Next is
  // reported on what is marked before it moves on.
  const int rowStart = layout.rowFirst[layout.keys[a.cell].row];
  const int rows = layout.scanRow[a.cell], keys = layout.scanKey[a.cell];
  for (int r = 0; r < rows; ++r) press(Press{a.layout, layout.rowFirst[r], kScanNext});  // rows follow each other
  press(Press{a.layout, rowStart, kScanSelect});
  for (int k = 0; k < keys; ++k) press(Press{a.layout, rowStart + k, kScanNext});
  press(Press{a.layout, a.cell, kScanSelect});
  if (a.kind != Action::List) return;
  for (int i = 0; i < a.item; ++i) press(Press{a.layout, -1, kScanNext});
  press(Press{a.layout, -1, kScanSelect});
}
}  // namespace

void WalkPresses(const KeyboardGraph& keyboard, const KeyboardState& start, const CostRun& run, const PressPrice& price,
                 const std::function<void(const Press&)>& press, const std::function<void(std::size_t)>& unitDone) {
  // A copy, so that the caller's start state is unchanged and can serve another replay.
  KeyboardState state = start;
  for (std::size_t u = 0; u < run.path.size(); ++u) {
    for (const Action& a : run.path[u]->actions) {
      const LayoutGraph& layout = keyboard.layouts[a.layout];
      if (price.Scans()) {
        // A predicting scan's guesses come first; the focus is on each as it is marked (not kept here).
        if (a.guess >= 0) {
          // Guess 2 costs two Nexts and a Select, and replaces the scan of rows and keys
          // altogether.
          for (int g = 0; g < a.guess; ++g) press(Press{a.layout, a.cell, kScanNext});
          press(Press{a.layout, a.cell, kScanSelect});
          continue;
        }
        // The guesses that don't fit have to be passed before the rows are reached, so they are
        // paid for here.
        for (int g = 0; g < a.skipped; ++g) press(Press{a.layout, a.cell, kScanNext});
        ScanTo(layout, a, press);
        continue;
      }
      int cursor = state.Cursor(a.layout);
      while (cursor != a.cell) {
        int arrow = layout.firstArrow[cursor * layout.Cells() + a.cell];
        // The arrow's index is added to VK_LEFT, which works because the codes for Left, Up, Right
        // and Down are consecutive. The press belongs to the key being left, so it is reported
        // before the cursor moves.
        press(Press{a.layout, cursor, static_cast<WORD>(VK_LEFT + arrow)});
        cursor = layout.step[cursor][arrow];
      }
      press(Press{a.layout, cursor, VK_RETURN});
      // The next action on this layout starts from here: on `rest` if one is given, else on the
      // key just pressed.
      state.SetCursor(a.layout, a.rest >= 0 ? a.rest : cursor);
      if (a.kind == Action::Switch) state.Show(layout.keys[cursor].target);
      if (a.kind == Action::List) {
        // The first item needs no Down: item 0 takes Enter alone, item 2 takes Down, Down, Enter.
        for (int i = 0; i < a.item; ++i) press(Press{a.layout, -1, VK_DOWN});
        press(Press{a.layout, -1, VK_RETURN});
      }
    }
    if (unitDone) unitDone(u);
  }
}

// ---- Gathering the figures ----

namespace {
// Takes the letters at the unit's start; a unit that begins with something else gives an empty
// word, which MakeReport leaves out.
std::string WordOf(const AnsiString& unit) { return Utf8(unit.substr(0, LetterRunLength(unit))); }
}  // namespace

CostReport MakeReport(const KeyboardGraph& keyboard, const KeyboardState& start, const CostRun& letters,
                      const CostRun& withList, std::size_t top, const PressPrice& price) {
  CostReport r;
  r.price = price;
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
  WalkPresses(keyboard, start, withList, price, [&](const Press& p) {
    ++walked;
    r.selects += p.key == kScanSelect;
    if (p.cell < 0) {
      ++r.listPresses;
      return;
    }
    ++r.keyPresses[p.layout][p.cell];
    if (p.key != VK_RETURN) return;  // a scan starts each key from the top row: it has no moves between keys
    // Enter on A, B, B counts one move, A to B: a repeated key is no move, nor is a change of
    // layout. Enters in the word list returned above and leave the last key as it was.
    if (lastLayout == p.layout && lastKey != p.cell) ++moves[{p.layout, lastKey, p.cell}];
    lastLayout = p.layout;
    lastKey = p.cell;
  });
  // Checks that the replay and the price agree; it is compiled out when NDEBUG is defined.
  assert(walked == withList.presses);
  for (const auto& [move, count] : moves)
    r.moves.push_back(CostReport::Move{std::get<0>(move), std::get<1>(move), std::get<2>(move), count});
  // Equal counts keep the map's order of layout, from and to, so which moves survive the cut to
  // `top` doesn't vary.
  std::stable_sort(r.moves.begin(), r.moves.end(), [](auto& a, auto& b) { return a.count > b.count; });
  if (r.moves.size() > top) r.moves.resize(top);

  std::map<std::string, CostReport::Word> words;
  for (std::size_t u = 0; u < withList.units.size(); ++u) {
    std::string w = WordOf(withList.units[u]);
    if (w.empty()) continue;
    CostReport::Word& entry = words.emplace(w, CostReport::Word{w, 0, 0}).first->second;
    ++entry.count;
    // `path` and `units` run in parallel, and the cost is that of the whole unit, including what
    // follows the letters.
    entry.presses += withList.path[u]->cost;
  }
  for (auto& [w, entry] : words) r.dearest.push_back(entry);
  std::stable_sort(r.dearest.begin(), r.dearest.end(), [](auto& a, auto& b) { return a.presses > b.presses; });
  if (r.dearest.size() > top) r.dearest.resize(top);
  return r;
}
