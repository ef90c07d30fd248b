/*
 * Turns the dictionary's choices for the next character into cells of the shown layout. The word
 * comes from the editor's selection, NextChoices offers what may follow it, and the characters are
 * matched against the grid's character keys. MoveToLikeliest picks by arrow distance and moves the
 * cursor, while LikeliestCells returns ranked cells and leaves the cursor where it is.
 * PredictCursor hooks the former to the layouts' typed callbacks.
 */
#include "Predict.h"

#include <vector>

#include "Completion.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "StdCtrls.h"

// Collects the run of choices that share the first one's weight, which needs NextChoices to put
// the heaviest first: weights 9, 9, 4 give two characters. With n at 0 the loop never reads
// choices[0].
AnsiString LikeliestNext(const AnsiString& word) {
  NextChoice choices[kNextChoiceLimit];
  int n = NextChoices(word, choices);
  AnsiString likeliest;
  for (int i = 0; i < n && choices[i].weight == choices[0].weight; ++i) likeliest += static_cast<char>(choices[i].ch);
  return likeliest;
}

AnsiString RankedNext(const AnsiString& word) {
  NextChoice choices[kNextChoiceLimit];
  int n = NextChoices(word, choices);
  AnsiString ranked;
  for (int i = 0; i < n; ++i) ranked += static_cast<char>(choices[i].ch);
  return ranked;
}

AnsiString TypedWord(const TMemo& editor) {
  AnsiString selected = editor.SelText();
  return !selected.empty() && IsLetter(static_cast<unsigned char>(selected[0])) ? selected : AnsiString();
}

namespace {
// Arrow presses from `from` to every cell of the grid, by its one cursor rule.
std::vector<int> DistancesFrom(const LayoutGrid& grid, int from) {
  std::vector<int> distance(static_cast<std::size_t>(grid.Total()), INT_MAX);
  std::vector<int> queue{from};
  distance[static_cast<std::size_t>(from)] = 0;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    int cell = queue[i];
    for (int a = 0; a < kArrowCount; ++a) {
      int next = grid.Step(cell, static_cast<Arrow>(a));
      // INT_MAX marks a cell not reached yet. The queue grows outward by distance, so the first
      // visit is the shortest; a cell never reached keeps INT_MAX, which NearestCell can't pick.
      if (next < 0 || next >= grid.Total() || distance[static_cast<std::size_t>(next)] != INT_MAX) continue;
      distance[static_cast<std::size_t>(next)] = distance[static_cast<std::size_t>(cell)] + 1;
      queue.push_back(next);
    }
  }
  return distance;
}
}  // namespace

void PredictCursor(Group& keyboard, const TMemo& editor) {
  // The callback holds references, so the keyboard and the editor must outlive its last call.
  for (Mat* layout : keyboard.layouts) layout->typed = [&keyboard, &editor] { MoveToLikeliest(keyboard, editor); };
}

// The cells of a layout that type each byte.
static std::vector<std::vector<int>> CellsByByte(const Mat& layout) {
  std::vector<std::vector<int>> cells(256);
  const LayoutGrid& grid = layout.Grid();
  for (int cell = 0; cell < grid.Total(); ++cell) {
    const KeyPlace at = grid.Place(cell);
    const MButton* key = layout.keys[at.row][at.col];
    // The cast keeps bytes above 127 from becoming negative indexes. A grid cell may have no key.
    if (key && key->role == KeyRole::Character) cells[static_cast<unsigned char>(key->ch)].push_back(cell);
  }
  return cells;
}

std::vector<int> LikeliestCells(Group& keyboard, const TMemo& editor, int n) {
  Mat* layout = keyboard.Shown();
  if (!layout || !PredictsOn(keyboard.current)) return {};
  const std::vector<std::vector<int>> cells = CellsByByte(*layout);
  return RankedCells(RankedNext(TypedWord(editor)), keyboard.current == kCapitalsLayout, n,
                     [&](unsigned char b) -> const std::vector<int>& { return cells[b]; });
}

void MoveToLikeliest(Group& keyboard, const TMemo& editor) {
  Mat* layout = keyboard.Shown();
  if (!layout || !PredictsOn(keyboard.current)) return;
  AnsiString likeliest = LikeliestNext(TypedWord(editor));
  if (likeliest.empty()) return;
  const LayoutGrid& grid = layout->Grid();
  const std::vector<int> distance = DistancesFrom(grid, layout->Cursor());
  // Usually one character is likeliest: its keys are looked for as asked, not every byte's.
  std::vector<int> cells;
  auto cellsOf = [&](unsigned char b) -> const std::vector<int>& {
    // One vector serves every call, so a returned list lasts until the next one; NearestCell
    // finishes a list before asking for another.
    cells.clear();
    for (int cell = 0; cell < grid.Total(); ++cell) {
      const KeyPlace at = grid.Place(cell);
      const MButton* key = layout->keys[at.row][at.col];
      if (key && key->role == KeyRole::Character && static_cast<unsigned char>(key->ch) == b) cells.push_back(cell);
    }
    return cells;
  };
  int cell = NearestCell(likeliest, keyboard.current == kCapitalsLayout, layout->Cursor(), cellsOf,
                         [&](int, int to) { return distance[static_cast<std::size_t>(to)]; });
  if (cell >= 0 && cell != layout->Cursor()) layout->MoveTo(cell);
}
