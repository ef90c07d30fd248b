// The front of the input door: every source of presses — a keyboard key, a game-pad button — comes in
// here by its own key number, is turned into one of the five keys (or passes as itself), goes through the
// steady-hand filter, and reaches the main form's KeyDown / KeyUp. The application owns the one door.
//
//   a key that is             | reaches the form as
//   --------------------------+----------------------------------------------------------------------
//   listed under an action    | that action's key: an arrow, or Return for `enter`
//   Space under the default   | Space, which clicks the focused key on its release
//   `enter` list              |
//   an action's default key,  | nothing
//   no longer listed          |
//   anything else             | itself (Tab, Home, …), as without a map
//
// A taker (the scanner) sees every key that passed the steady-hand filter before the map does, and keeps
// the ones it claims: they never reach the form. It also waits on the door's clock, so that one timer of
// the backend serves both.
//
// Key numbers: a keyboard key is the backend's own key number; game-pad buttons have numbers of their
// own (TPadKey), so that one map names both.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "SteadyHand.h"
#include "System.h"

// The five keys, as the map names them.
enum class TAction { Left, Right, Up, Down, Enter };
constexpr int kActionCount = 5;

// Game-pad buttons; a stick held in a direction is that direction's button.
enum TPadKey : int {
  kPadFirst = 0x02000000,  // above every keyboard key number
  kPadUp = kPadFirst,
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadSouth,
  kPadEast,
  kPadWest,
  kPadNorth,
  kPadBack,
  kPadStart,
  kPadGuide,
  kPadLeftShoulder,
  kPadRightShoulder,
  kPadLeftStick,
  kPadRightStick,
  kPadEnd
};
// A game-pad button by its name in the settings (PadSouth, PadA, …), case-insensitive; 0 if none.
int PadKeyByName(const std::string& name);
// The names a user may write, for messages and manuals.
std::vector<std::string> PadKeyNames();

// Something that takes some keys before the map does, and may wait on the door's clock.
class TKeyTaker {
 public:
  using Clock = TSteadyHand::Clock;
  virtual ~TKeyTaker() = default;
  // True: the key is taken, the form never sees this event.
  virtual bool Press(int key, bool autoRepeat, Clock now) = 0;
  virtual bool Release(int key, Clock now) = 0;
  // A key the taker left alone has been handled by the form.
  virtual void Passed(Clock now) = 0;
  virtual void Tick(Clock now) = 0;
  virtual std::optional<Clock> NextDeadline() const = 0;
};

class TInputDoor {
 public:
  using Clock = TSteadyHand::Clock;

  // The keys of one action, and the ones it has by default: a default key no action lists any more does
  // nothing. While the list is the default one, Space in it keeps its own way.
  void SetAction(TAction action, const std::vector<int>& keys, const std::vector<int>& defaults, int spaceKey);
  void SetSteadyHand(const TSteadyHandSettings& settings) { steady_.Set(settings); }
  const TSteadyHandSettings& SteadyHand() const { return steady_.Settings(); }

  // A key event from a source: `key` its number, `own` the code it has without a map.
  void Press(int key, WORD own, TShiftState shift, bool autoRepeat, Clock now);
  void Release(int key, WORD own, TShiftState shift, bool autoRepeat, Clock now);
  // Presses held back by the steady-hand filter whose time has come.
  // and whatever the taker waits for.
  void Tick(Clock now);
  std::optional<Clock> NextDeadline() const;
  // The taker, or none; the door does not own it.
  void SetTaker(TKeyTaker* taker) { taker_ = taker; }
  // The window lost the keys (deactivated): nothing held or waiting counts any more.
  void Forget() {
    steady_.Forget();
    waiting_.clear();
  }

  // What `key` reaches the form as; VK_UNKNOWN for nothing.
  WORD Translate(int key, WORD own) const;

 private:
  void Down(int key, WORD code, TShiftState shift, bool autoRepeat, Clock now);  // a press that goes on
  struct Held {
    WORD code;
    TShiftState shift;
  };
  std::unordered_map<int, WORD> map_;      // listed keys → the code they reach the form as
  std::unordered_map<int, int> actions_;   // listed keys → the action that lists them
  std::unordered_map<int, bool> silenced_;  // default keys no list names now
  std::array<std::vector<int>, kActionCount> defaults_;
  std::unordered_map<int, Held> waiting_;   // presses the filter holds back, as they will go on
  TSteadyHand steady_;
  TKeyTaker* taker_ = nullptr;
};
