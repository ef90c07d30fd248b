// What the typing-cost tool tells: the figures of a text on a keyboard, where the presses fall, the
// busiest moves and the dearest words, and the replay of the cheapest presses that gives them.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "KeyboardGraph.h"
#include "TypingCost.h"

// The scanner's two switches as the replay names them; no keyboard key has these codes.
constexpr WORD kScanNext = 0xF001, kScanSelect = 0xF002;

struct Press {
  int layout;
  int cell;  // the focused key; -1 when the press goes to the word list
  WORD key;  // VK_LEFT..VK_DOWN or VK_RETURN; scanning: kScanNext or kScanSelect
};

// Replays the cheapest way of `run` (made with keepPath, priced by `price`) press by press, or scan step
// by scan step; `unitDone(i)` follows unit i.
void WalkPresses(const KeyboardGraph& keyboard, const KeyboardState& start, const CostRun& run, const PressPrice& price,
                 const std::function<void(const Press&)>& press,
                 const std::function<void(std::size_t)>& unitDone = {});

const char* PressName(WORD key);  // "Left", "Up", "Right", "Down", "Enter"; "Next", "Select"

struct CostReport {
  struct Move {
    int layout, from, to;  // cells of two keys typed one after the other
    long long count;
  };
  struct Word {
    std::string word;  // UTF-8
    long long count;
    long long presses;  // all its occurrences, with what follows it up to the next word
  };
  std::string layoutPath, textPath;
  PressPrice price;
  long long characters = 0, skipped = 0, words = 0, wordsFromList = 0;
  long long lettersPresses = 0;  // letter by letter
  long long presses = 0;         // with the word list
  std::vector<std::vector<long long>> keyPresses;  // [layout][cell]: arrows pressed on it and Enters
  long long listPresses = 0;                       // Down and Enter inside the word list (scanning: next, select)
  long long selects = 0;                           // scanning: the selects, with the word list
  std::vector<Move> moves;                         // busiest first
  std::vector<Word> dearest;                       // dearest first

  double LettersKspc() const { return characters ? double(lettersPresses) / characters : 0; }
  double Kspc() const { return characters ? double(presses) / characters : 0; }
};

// `letters` is the letter-by-letter run, `withList` the run with the list and its path.
CostReport MakeReport(const KeyboardGraph& keyboard, const KeyboardState& start, const CostRun& letters,
                      const CostRun& withList, std::size_t top, const PressPrice& price = {});
