// The predicting cursor: after a press that types, the shown layout's cursor waits on the key of the
// character most likely to come next, as the dictionary's counts tell it. The rule is one for the window
// and for the typing-cost tool, which counts what the window does:
//
// | the word typed so far                 | the cursor goes to                                         |
// |---------------------------------------|------------------------------------------------------------|
// | none (after a space, at a word start) | a key of the likeliest first letter                        |
// | a prefix of dictionary words          | a key of the likeliest next letter, or the space where the |
// |                                       | word itself is likelier (a word that cannot go on: space)  |
// | no dictionary word begins with it     | nowhere: the cursor stays                                  |
// | any, on a layout other than the first | nowhere: the cursor stays (the digits have no prediction)  |
// | or the capitals                       |                                                            |
//
// Of equally likely characters, and of several keys of one, the key nearest to where the cursor stands
// (fewest arrow presses), then the first cell. Only the cursor moves; the layout never changes.
#pragma once

#include <algorithm>
#include <climits>
#include <vector>

#include "Alphabet.h"
#include "Grid.h"
#include "System.h"

class Group;
class TMemo;

// The characters equally likeliest to come next after `word` (lower-case letters, ' ' for the word's
// end); empty when the dictionary offers none.
AnsiString LikeliestNext(const AnsiString& word);

// Whether layout `index` of a keyboard has a predicting cursor.
inline bool PredictsOn(int index) { return index == 0 || index == kCapitalsLayout; }

// The word the editor's caret ends, as the program's current word: its selection when that starts with
// a letter, otherwise none.
AnsiString TypedWord(const TMemo& editor);

// Of the cells that type one of `likeliest` (as capitals on the capitals layout), the nearest to `from`:
// `cellsOf(byte)` lists the cells typing a byte, `distance(from, to)` the arrow presses between two. -1
// when no cell types any.
template <class CellsOf, class Distance>
int NearestCell(const AnsiString& likeliest, bool capitals, int from, CellsOf&& cellsOf, Distance&& distance) {
  int best = -1, bestDistance = INT_MAX;
  for (char c : likeliest) {
    auto b = static_cast<unsigned char>(c);
    for (int cell : cellsOf(capitals && b != ' ' ? ToUpper(b) : b)) {
      int d = distance(from, cell);
      if (d < bestDistance || (d == bestDistance && cell < best)) {
        best = cell;
        bestDistance = d;
      }
    }
  }
  return best;
}

// The characters that may come next after `word`, the likeliest first (NextChoices).
AnsiString RankedNext(const AnsiString& word);

// Of `ranked` characters (as capitals on the capitals layout), the first `n` that a cell types, each by
// the first cell that types it: the keys a scan marks first, in the order it marks them.
template <class CellsOf>
std::vector<int> RankedCells(const AnsiString& ranked, bool capitals, int n, CellsOf&& cellsOf) {
  std::vector<int> cells;
  for (char c : ranked) {
    if (static_cast<int>(cells.size()) >= n) break;
    auto b = static_cast<unsigned char>(c);
    const auto& typing = cellsOf(capitals && b != ' ' ? ToUpper(b) : b);
    if (typing.empty()) continue;
    int first = *std::min_element(typing.begin(), typing.end());
    if (std::find(cells.begin(), cells.end(), first) == cells.end()) cells.push_back(first);
  }
  return cells;
}

// The scan's first keys after a press that typed on the shown layout: RankedCells of the word before the
// editor's caret, up to `n`; none on a layout without prediction.
std::vector<int> LikeliestCells(Group& keyboard, const TMemo& editor, int n);

// Gives every layout of the keyboard the predicting cursor: after a character key types, MoveToLikeliest.
void PredictCursor(Group& keyboard, const TMemo& editor);

// Moves the shown layout's cursor, as an arrow would (Mat::MoveTo), to the key the word before the
// editor's caret predicts; nothing when it predicts none or the layout has no prediction.
void MoveToLikeliest(Group& keyboard, const TMemo& editor);
