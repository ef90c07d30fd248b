/*
 * Turns the program's own keyboard into plain graphs that can be searched without any window.
 * ProbeKeyboard builds the form and its Group, ReadLayout copies each layout's keys and cursor
 * steps, and the two Compute methods derive distances and scan counts from those steps.
 */
#include "KeyboardGraph.h"

#include <deque>
#include <memory>

#include "Ansi.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "My.h"

namespace {
// Reads one layout: its keys, and where each arrow takes the cursor from each key.
LayoutGraph ReadLayout(const Mat& mat, const std::string& name, int layoutCount) {
  LayoutGraph g;
  g.name = name;
  g.cols = mat.cols;
  g.rows = mat.rows;
  g.switchKey.assign(layoutCount, -1);
  for (int r = 0; r < mat.rows; ++r)
    for (int c = 0; c < mat.cols; ++c) {
      // Cells index `keys`, which is filled by push_back, so the numbering holds only while empty
      // cells come after the last key.
      MButton* key = mat.keys[r][c];
      if (!key) continue;
      int cell = r * mat.cols + c;
      KeyInfo info;
      info.role = key->role;
      info.ch = static_cast<unsigned char>(key->ch);
      info.target = key->target;
      info.row = r;
      info.col = c;
      info.left = key->Left();
      info.top = key->Top();
      info.width = key->Width();
      info.height = key->Height();
      info.caption = Utf8(key->Caption());
      if (info.role == KeyRole::Character) g.charKeys[info.ch].push_back(static_cast<std::int16_t>(cell));
      if (info.role == KeyRole::Switch) g.switchKey[info.target] = cell;
      if (info.role == KeyRole::Words) g.wordsKey = cell;
      g.keys.push_back(info);
    }
  for (int r = 0; r < mat.rows; ++r) g.rowFirst.push_back(static_cast<std::int16_t>(mat.grid.FirstOfRow(r)));
  g.step.resize(g.keys.size());
  g.wraps.resize(g.keys.size());
  for (int cell = 0; cell < g.Cells(); ++cell)
    for (int a = 0; a < kArrowCount; ++a) {
      g.step[cell][a] = static_cast<std::int16_t>(mat.grid.Step(cell, static_cast<Arrow>(a)));
      g.wraps[cell][a] = mat.grid.Wraps(cell, static_cast<Arrow>(a));
    }
  // Both need `step` complete, and the scan steps also need `wraps` and `rowFirst`.
  g.ComputeDistances();
  g.ComputeScanSteps();
  return g;
}
}  // namespace

// A breadth-first search from every cell: the first visit to a cell is by a shortest way, so a set
// distance is never changed. Cells not reached keep kUnreachable and -1.
void LayoutGraph::ComputeDistances() {
  const int n = Cells();
  dist.assign(static_cast<std::size_t>(n) * n, kUnreachable);
  firstArrow.assign(static_cast<std::size_t>(n) * n, -1);
  std::deque<int> queue;
  for (int from = 0; from < n; ++from) {
    std::uint16_t* d = &dist[static_cast<std::size_t>(from) * n];
    std::int8_t* first = &firstArrow[static_cast<std::size_t>(from) * n];
    d[from] = 0;
    queue.assign(1, from);
    while (!queue.empty()) {
      int cell = queue.front();
      queue.pop_front();
      for (int a = 0; a < kArrowCount; ++a) {
        int next = step[cell][a];
        if (d[next] != kUnreachable) continue;
        d[next] = static_cast<std::uint16_t>(d[cell] + 1);
        // A neighbour of the start records the arrow itself; farther cells inherit it from the
        // cell they were reached from.
        first[next] = cell == from ? static_cast<std::int8_t>(a) : first[cell];
        queue.push_back(next);
      }
    }
  }
}

// The second key of the third row gets scanRow 2 and scanKey 1. A step that stays on its cell ends
// a walk as a wrap does, or a single row or key would loop forever.
void LayoutGraph::ComputeScanSteps() {
  const int n = Cells();
  scanRow.assign(n, 0);
  scanKey.assign(n, 0);
  const int down = static_cast<int>(Arrow::Down), right = static_cast<int>(Arrow::Right);
  for (int rowStart = 0, rows = 0;; ++rows) {
    for (int cell = rowStart, keys = 0;; ++keys) {
      scanRow[cell] = static_cast<std::uint8_t>(rows);
      scanKey[cell] = static_cast<std::uint8_t>(keys);
      if (wraps[cell][right] || step[cell][right] == cell) break;
      cell = step[cell][right];
    }
    if (wraps[rowStart][down] || step[rowStart][down] == rowStart) break;
    rowStart = rowFirst[keys[step[rowStart][down]].row];  // the scanner enters a row at its first key
  }
}

// On failure `error` is filled and the graph has no layouts, so callers must test it before using
// layouts[0].
KeyboardGraph ProbeKeyboard(const std::string& path, std::string& error, const ExtraKeys& extras) {
  KeyboardGraph graph;
  // The real window gives the keyboard frame its size; nothing is shown, the platform runs headless.
  auto* form = new TForm1;
  form->Show();
  graph.frameWidth = form->Keys->Width();
  graph.frameHeight = form->Keys->Height();
  auto group = std::make_unique<Group>(form->Keys, path, form->TEXT, form->WORDS, form, extras);
  if (!group->error.empty())
    error = Utf8(group->error);
  else if (group->count == 0)
    error = "layouts file " + path + " names no layout";
  else
    for (int i = 0; i < group->count; ++i)
      graph.layouts.push_back(ReadLayout(*group->layouts[i], Utf8(group->names[i]), group->count));
  // The group was built on the form's controls, so it is destroyed before them.
  group.reset();
  delete form;
  return graph;
}
