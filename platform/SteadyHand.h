// The steady-hand filter: what a trembling or slow hand does to a key, undone before the key reaches a
// control. It sees each key by its own number and every event with the time it happened (TClock, the
// door's clock), and says which events go on. It never waits itself: a press held back until the key
// has been held long enough comes out of Tick, at the time NextDeadline names.
//
//   setting      | a press of key K                                  | its release
//   -------------+---------------------------------------------------+-----------------------------
//   bounce = B   | within B after K's last release: dropped, with    | dropped with its press; it
//                | its repeats and its release                       | still restarts the B
//   hold = H     | goes on once K has been held H (from Tick); its   | before H: dropped with the press
//                | auto-repeats only from the platform's repeat      |
//                | delay after that, as for a press accepted at once |
//   repeat = off | auto-repeated presses dropped                     |
// With all three at their defaults (0, 0, on) every event goes on unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Timer.h"

struct TSteadyHandSettings {
  static constexpr int kRepeatDelay = 500;  // ms: the usual delay where the platform does not say its own

  int bounce = 0;  // ms; 0: off
  int hold = 0;    // ms; 0: off
  bool repeat = true;
  int repeatDelay = kRepeatDelay;  // ms from a key going down to its first auto-repeat: the platform's

  bool Off() const { return bounce <= 0 && hold <= 0 && repeat; }
};

class TSteadyHand {
 public:
  void Set(const TSteadyHandSettings& settings) { settings_ = settings; }
  const TSteadyHandSettings& Settings() const { return settings_; }

  // Whether the event goes on now.
  bool Press(int key, bool autoRepeat, TClock now);
  bool Release(int key, bool autoRepeat, TClock now);
  // Whether a press of `key` is held back, waiting for its hold time.
  bool Waits(int key) const;
  // The presses whose hold time has come by `now`, in the order they were pressed.
  std::vector<int> Tick(TClock now);
  // When Tick has something to give next; nothing while no press waits.
  std::optional<TClock> NextDeadline() const;
  // The window lost the keys: whatever is held or waiting is forgotten.
  void Forget();

 private:
  enum class State : std::uint8_t { Up, Waiting, Down, Dropped };
  struct Key {
    State state = State::Up;
    TClock pressed = 0;
    std::optional<TClock> released;
    TClock repeats = 0;       // auto-repeats before this are the platform's early ones: dropped
    std::uint64_t order = 0;  // which waiting press came first
  };
  TSteadyHandSettings settings_;
  std::unordered_map<int, Key> keys_;
  std::uint64_t presses_ = 0;
};
