// The exact number of presses a text costs on a keyboard: the minimum over the user's choices, found by
// dynamic programming over the shown layout and every layout's cursor, carried from word to word. The
// choices: an arrow moves the shown layout's cursor one step (as EMove does), Enter on a key types its
// character or switches layouts, and after a prefix of a word the word list can take over: "СЛОВА",
// Down to an item (item 0 is selected on entry), Enter; the focus then returns to "СЛОВА". Scanning makes
// the same choices at the prices of PressPrice (each `next` and `select`, from the top row). The text is
// cut into units (a run of letters and the non-letters after it); a unit's cheapest ways from each
// state it is entered in are solved once and reused wherever it recurs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PressPrice.h"
#include "KeyboardGraph.h"
#include "System.h"

// Where the keyboard stands between two presses: the layout shown and each layout's cursor; with return
// to the letters, also the layout shown before the current one and whether a mark was the last key typed
// on the figures layout (Group::Typed).
class KeyboardState {
 public:
  // The first layout shown, every cursor on its layout's first key, no guesses marked.
  explicit KeyboardState(std::size_t layoutCount) : cells_(layoutCount + 4, u'\0') {}
  KeyboardState() = default;  // of no keyboard, until one is assigned

  int Shown() const { return cells_[0]; }
  int Cursor(int layout) const { return cells_[1 + layout]; }
  void Show(int layout) { cells_[0] = static_cast<char16_t>(layout); }
  void SetCursor(int layout, int cell) { cells_[1 + layout] = static_cast<char16_t>(cell); }
  int CameFrom() const { return cells_[cells_.size() - 3]; }
  void SetCameFrom(int layout) { cells_[cells_.size() - 3] = static_cast<char16_t>(layout); }
  bool MarkTyped() const { return cells_[cells_.size() - 2] != 0; }
  void SetMarkTyped(bool typed) { cells_[cells_.size() - 2] = typed; }
  // Whether a predicting scan marks the likeliest keys first: the last choice typed.
  bool Guessing() const { return cells_.back() != 0; }
  void SetGuessing(bool on) { cells_.back() = on ? 1 : 0; }

  bool operator==(const KeyboardState& other) const { return cells_ == other.cells_; }
  std::size_t Hash() const { return std::hash<std::u16string>()(cells_); }

 private:
  std::u16string cells_;  // [0] the shown layout, [1 + l] layout l's cursor cell, then the layout it came
                          // from, the mark and Guessing: one string hashes fast
};

template <>
struct std::hash<KeyboardState> {
  std::size_t operator()(const KeyboardState& state) const { return state.Hash(); }
};

struct Action {
  enum Kind : std::uint8_t { Type, Switch, List } kind;
  std::uint8_t layout;  // shown while it happens
  std::int16_t cell;    // the key that takes the Enter
  std::int16_t item;    // List: the item chosen, one Down press each
  std::int16_t rest = -1;  // where the predicting cursor put the layout's cursor after it; -1: on `cell`
  std::int8_t guess = -1;  // a predicting scan: the marked guess it took; -1, none
  std::int8_t skipped = 0; // a predicting scan: the guesses stepped past before the rows
};

// One cheapest way through a unit from a given state to `exit`.
struct Transition {
  KeyboardState exit;
  int cost = 0;
  bool usedList = false;
  std::vector<Action> actions;
};

// Where the word list helps: for each prefix length i of a letter run, the items of the list shown
// after that prefix that the run goes on with. Filled through the program's own ShowCompletions.
class WordListIndex {
 public:
  struct Option {
    int length;     // the run's letters the item stands for
    int item;       // its place in the list
    bool asListed;  // the item matches as listed
    bool upper;     // it matches in capitals (what the list types while the capitals are shown)
  };
  using Options = std::vector<std::vector<Option>>;  // [prefix length]

  // Computes and keeps the options of `run` (needs BuildAlphabet and LoadDictionary).
  const Options& For(const AnsiString& run);
  // Only what For already computed; safe to call from several threads at once.
  const Options* Find(const AnsiString& run) const;

 private:
  static constexpr std::size_t kKeptPrefix = 5;
  const std::vector<AnsiString>& Listing(const AnsiString& prefix);  // what ShowCompletions lists

  std::unordered_map<AnsiString, Options> options_;
  std::unordered_map<AnsiString, std::vector<AnsiString>> listings_;  // by lower-case prefix
  std::vector<AnsiString> scratch_;
};

struct CostRun {
  long long presses = 0;
  long long characters = 0;  // typed: every byte of the text some layout has
  long long skipped = 0;     // bytes no layout has
  long long words = 0;       // runs of letters
  long long wordsFromList = 0;
  // With keepPath: the text's units and the chosen way through each, in order.
  std::vector<AnsiString> units;
  std::vector<const Transition*> path;
};

// Splits text into units: a run of letters, then the non-letters up to the next letter.
std::vector<AnsiString> SplitUnits(const AnsiString& text);

class TypingCost {
 public:
  // Without a list index the text is typed letter by letter. With `returnToLetters` a mark and the space
  // on the figures layout show the layout it came from again, as the program does with that setting.
  TypingCost(const KeyboardGraph& keyboard, WordListIndex* list, PressPrice price = {}, bool returnToLetters = false);

  CostRun Run(const AnsiString& text, bool keepPath);
  KeyboardState Start() const;  // the first layout shown, every cursor on its first key

 private:
  const std::vector<Transition>& Solve(int unitId, const AnsiString& unit, const KeyboardState& entry);
  // Where layout `l`'s cursor rests after a choice on `cell` left the first `typed` bytes of `unit`
  // typed: `cell` itself, or with the predicting cursor the likeliest next key.
  int Rest(int l, const AnsiString& unit, std::size_t typed, int cell);
  std::unordered_map<AnsiString, AnsiString> likeliest_;  // LikeliestNext by word, as asked
  // A predicting scan's guesses on layout `l` after the first `typed` bytes of `unit`, and the price of a
  // choice from `state`: the guess's place, or the guesses stepped past and then `price`.
  const std::vector<int>& Guesses(int l, const AnsiString& unit, std::size_t typed);
  int Priced(const KeyboardState& state, const std::vector<int>& guesses, int key, int price, Action& a) const;
  std::unordered_map<AnsiString, std::vector<int>> guesses_;  // by layout number and word
  std::vector<Transition> SolveUnit(const AnsiString& unit, const KeyboardState& entry);
  void AfterTyping(KeyboardState& state, unsigned char b) const;

  const KeyboardGraph& keyboard_;
  WordListIndex* list_;
  PressPrice price_;
  std::vector<bool> typable_;  // by byte: some layout has it
  bool returnToLetters_;
  std::vector<bool> figures_;  // by layout: IsFiguresLayout of the bytes its keys type
  std::unordered_map<AnsiString, int> unitIds_;
  // A unit's ways from one entry state.
  struct Solved {
    KeyboardState entry;
    int unit;
    bool operator==(const Solved& other) const { return unit == other.unit && entry == other.entry; }
  };
  struct SolvedHash {
    std::size_t operator()(const Solved& s) const { return s.entry.Hash() * 31 + static_cast<std::size_t>(s.unit); }
  };
  std::unordered_map<Solved, std::vector<Transition>, SolvedHash> solved_;
};
