// The steady-hand filter: what a trembling or slow hand does to a key, undone before the key reaches a
// control. It sees each key by its own number and every event with the time it happened (milliseconds
// of the door's clock), and says which events go on. It never waits itself: a press held back until the
// key has been held long enough comes out of Tick, at the time NextDeadline names.
//
//   setting      | a press of key K                                  | its release
//   -------------+---------------------------------------------------+-----------------------------
//   bounce = B   | within B after K's last release: dropped, with    | dropped with its press; it
//                | its repeats and its release                       | still restarts the B
//   hold = H     | goes on once K has been held H (from Tick)        | before H: dropped with the press
//   repeat = off | auto-repeated presses dropped                     |
// With all three at their defaults (0, 0, on) every event goes on unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

struct TSteadyHandSettings {
  int bounce = 0;  // ms; 0: off
  int hold = 0;    // ms; 0: off
  bool repeat = true;

  bool Off() const { return bounce <= 0 && hold <= 0 && repeat; }
};

class TSteadyHand {
 public:
  using Clock = std::int64_t;  // milliseconds

  void Set(const TSteadyHandSettings& settings) { settings_ = settings; }
  const TSteadyHandSettings& Settings() const { return settings_; }

  // Whether the event goes on now.
  bool Press(int key, bool autoRepeat, Clock now);
  bool Release(int key, bool autoRepeat, Clock now);
  // The presses whose hold time has come by `now`, in the order they were pressed.
  std::vector<int> Tick(Clock now);
  // When Tick has something to give next; nothing while no press waits.
  std::optional<Clock> NextDeadline() const;
  // The window lost the keys: whatever is held or waiting is forgotten.
  void Forget();

 private:
  enum class State : std::uint8_t { Up, Waiting, Down, Dropped };
  struct Key {
    State state = State::Up;
    Clock pressed = 0;
    std::optional<Clock> released;
    std::uint64_t order = 0;  // which waiting press came first
  };
  TSteadyHandSettings settings_;
  std::unordered_map<int, Key> keys_;
  std::uint64_t presses_ = 0;
};
