// Scanning: for a person who can press one switch or two. The scanner marks one choice after another
// (the keyboard's rows, then the keys of the chosen row; the words of the list; the caret's places in the
// text) and a switch picks the marked one. It takes its switches at the input door before the key map
// does, and its time from the door's clock; what it steps over is a TScanSurface, which the window
// gives it, so every step is the keyboard's own cursor move and every pick the Enter of the five keys.
//
//   where the focus is | next (a switch, or the clock)              | select
//   -------------------+--------------------------------------------+---------------------------------
//   a row (Rows)       | the next row; after the bottom row the top | enters the row: its first key
//   a key (Keys)       | the next key; after the row's last key the | Enter on the key, then the top
//                      | row as a whole again (Rows)                | row (or the list, the text)
//   the word list      | the next word; after the last, back to the | Enter: types the word, back to
//                      | keyboard's top row, nothing typed          | the keyboard's top row
//   the text           | the caret one character on; from the end   | Enter: back to the keyboard's
//                      | to the start                               | top row
// With one switch the clock makes `next` every `step` ms, the first one `first` ms after a press; after
// `cycles` rounds without a press the mark rests on the top row until any key is pressed. A key of the
// five moved by a helper is followed: scanning goes on from the key the focus is on.
//
// Scanning by ear: a surface that says a cue for each mark (TScanSurface::Speaking) holds the clock.
//   the cue of the mark (or what a press typed) | the next step (one switch)
//   --------------------------------------------+---------------------------------------------------
//   none                                        | `step` (`first` after a press) from the mark
//   being said                                  | `step` (`first`) after it ends, looked for every
//                                               | kCueLook ms
//   still being said kCueWait ms after the mark | `step` (`first`) from then: a service that never
//                                               | says it ended does not stop the scan
// Two switches wait for nobody: a switch pressed during a cue moves on, and the surface cuts it off.
// With `guesses` N above 0, after a pick that typed the scan first marks, one after another, each of the
// N likeliest next keys the surface offers (Guess), each one step, a select typing it; after them it goes
// on to the top row as above. With one switch the first of them waits `first`, as a row does.
#pragma once

#include <optional>
#include <vector>

#include "InputDoor.h"

// What the scanner steps over: the window's keyboard, word list and text. Every move is made by the
// keyboard's own cursor rule and focus; the scanner only says when and which way.
class TScanSurface {
 public:
  enum class Place { Keyboard, Words, Text };
  enum class Mark { Row, Key, Focus };  // the cursor's row as one band; the focused key; the list or editor

  virtual ~TScanSurface() = default;
  virtual Place Where() const = 0;
  virtual void TopRow() = 0;    // the cursor to the top row's first key
  virtual bool NextRow() = 0;   // to the next row's first key; false when that is the top row again
  virtual void RowStart() = 0;  // to the first key of the cursor's row
  virtual bool NextKey() = 0;   // one key on in the row; false, and no move, on the row's last key
  virtual bool NextWord() = 0;  // false, and no move, on the list's last word
  virtual void LeaveWords() = 0;  // back to the keyboard, nothing typed
  virtual bool NextCaret() = 0;   // false when the caret went from the end to the start
  virtual void Select() = 0;      // Enter on what has the focus
  virtual bool Closed() const = 0;  // the window has closed (Enter on the exit key): nothing is left to scan
  // Marks what the cursor is on, and says its cue when cues are on; every step ends with one.
  virtual void Show(Mark mark) = 0;
  // Whether the cue of the last mark, or what the last press typed, is still being said.
  virtual bool Speaking() const { return false; }
  // After a pick that typed: the cursor to the i-th likeliest next key (0 the likeliest). False, and no
  // move, when there is no such key or the pick typed nothing.
  virtual bool Guess(int i) { return false; }
};

struct TScanSettings {
  enum class Mode { Off, One, Two } mode = Mode::Off;
  std::vector<int> next, select;  // the switches' keys; `next` only with two switches
  int step = 1000, first = 1500;  // ms
  int cycles = 4;
  int guesses = 0;  // the likeliest next keys marked first after a pick that typed
};

class TScanner : public TKeyTaker {
 public:
  enum class State { Starting, Rows, Keys, Guesses, Words, Text, Resting };
  // How often the clock looks whether a cue has ended, and how long after its mark it waits at most: a
  // cue is a few names or a word, under 4 s at the service's slowest rate even with what a press typed
  // before it; 6 s lets every one end and costs a service that never reports an end 6 s a step, not
  // the scan.
  static constexpr int kCueLook = 50, kCueWait = 6000;

  TScanner(const TScanSettings& settings, TScanSurface& surface);
  State Now() const { return state_; }

  bool Press(int key, bool autoRepeat, TClock now) override;
  bool Release(int key, TClock now) override;
  void Passed(TClock now) override;
  void Tick(TClock now) override;
  std::optional<TClock> NextDeadline() const override;

 private:
  bool IsSelect(int key) const;
  bool IsNext(int key) const;
  void Next(TClock now);
  void Select(TClock now);
  void Follow(bool top);  // takes up the scan where the focus is: the top row, or the focused key
  bool Guess(int i);      // marks the i-th likeliest next key; false when there is none
  void Rest();
  void Wait(TClock now, int ms);
  void Pause(TClock now, int ms);  // the clock's next step, `ms` after the cue the mark said

  TScanSettings settings_;
  TScanSurface& surface_;
  State state_ = State::Starting;
  std::optional<TClock> due_;  // the clock's next step (one switch), or its next look at the cue
  std::optional<int> pause_;   // while a cue is said: the pause to make after it
  TClock marked_ = 0;          // when the cue being said was marked
  int rounds_ = 0;            // rounds since the last press
  int guess_ = 0;             // in Guesses: the likeliest key marked, 0 the likeliest
};
