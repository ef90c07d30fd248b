// The front of the input door: every source of presses — a keyboard key, a game-pad button — comes in
// here by its own key number, is turned into one of the five keys (or passes as itself), goes through the
// steady-hand filter, and reaches its target's KeyDown / KeyUp (the main form's). The application owns
// the one door; the main form becomes its target when it is made.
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
// the ones it claims: they never reach the form. It also waits on the door's clock. The door owns one
// timer for both, and sets it again after every press, release and tick; every call it makes into the
// program (a key, a held-back press, the taker's steps) runs inside the target's Guard. Once the window
// has closed nothing comes in and nothing waits.
//
// Key numbers: a keyboard key is the backend's own key number; game-pad buttons have numbers of their
// own (TPadKey), so that one map names both.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "SteadyHand.h"
#include "System.h"
#include "Timer.h"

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
  virtual ~TKeyTaker() = default;
  // True: the key is taken, the form never sees this event.
  virtual bool Press(int key, bool autoRepeat, TClock now) = 0;
  virtual bool Release(int key, TClock now) = 0;
  // A key the taker left alone has been handled by the form.
  virtual void Passed(TClock now) = 0;
  virtual void Tick(TClock now) = 0;
  virtual std::optional<TClock> NextDeadline() const = 0;
};

// Where the door's keys go: the main form.
class TKeyTarget {
 public:
  virtual void KeyDown(WORD key, TShiftState shift, bool autoRepeat) = 0;
  virtual void KeyUp(WORD key, TShiftState shift, bool autoRepeat) = 0;
  // Runs `action` as input the target handles: whatever it throws is shown in the application's error
  // box, and the program goes on.
  virtual void Guard(const std::function<void()>& action) = 0;

 protected:
  ~TKeyTarget() = default;
};

class TInputDoor {
 public:
  // The target, or none; the door does not own it. Set, the door has a timer of the platform's; as the
  // target goes (nullptr), the timer goes with it.
  void SetTarget(TKeyTarget* target);
  TKeyTarget* Target() const { return target_; }
  // The window closed: nothing comes in any more, nothing waits, the timer is stopped.
  void Close();
  // Where the door's timer takes the time when it fires; tests give a clock of their own.
  void SetClock(TClock (*now)()) { clock_ = now; }

  // The keys of one action, and the ones it has by default: a default key no action lists any more does
  // nothing. While the list is the default one, Space in it keeps its own way.
  void SetAction(TAction action, const std::vector<int>& keys, const std::vector<int>& defaults, int spaceKey);
  void SetSteadyHand(const TSteadyHandSettings& settings) { steady_.Set(settings); }
  const TSteadyHandSettings& SteadyHand() const { return steady_.Settings(); }
  // The platform's delay from a key going down to its first auto-repeat, as the backend learns it.
  void SetRepeatDelay(int ms);

  // A key event from a source: `key` its number, `own` the code it has without a map.
  void Press(int key, WORD own, TShiftState shift, bool autoRepeat, TClock now);
  void Release(int key, WORD own, TShiftState shift, bool autoRepeat, TClock now);
  // Lets go the presses the steady-hand filter held back whose hold time has come by `now`, then lets
  // the taker make its step if one is due. The door's timer calls it; tests call it with their times.
  void Tick(TClock now);
  std::optional<TClock> NextDeadline() const;
  // The door's timer, set for NextDeadline; null without a target. Tests read it and fire it.
  TTimer* Timer() { return timer_.get(); }
  // The taker, or none; the door does not own it.
  void SetTaker(TKeyTaker* taker);
  // The window lost the keys (deactivated): nothing held or waiting counts any more.
  void Forget();

  // What `key` reaches the form as; VK_UNKNOWN for nothing.
  WORD Translate(int key, WORD own) const;

 private:
  bool Open() const { return target_ && !closed_; }
  void Down(int key, WORD code, TShiftState shift, bool autoRepeat, TClock now);  // a press that goes on
  void Rearm();  // the timer, for NextDeadline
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
  TKeyTarget* target_ = nullptr;
  bool closed_ = false;
  std::unique_ptr<TTimer> timer_;  // lives with the target: nothing of the door runs without one
  TClock (*clock_)() = Now;
};
