#include "SteadyHand.h"

#include <algorithm>

bool TSteadyHand::Press(int key, bool autoRepeat, TClock now) {
  if (settings_.Off()) return true;
  Key& k = keys_[key];
  if (k.state == State::Down) return !autoRepeat || (settings_.repeat && now >= k.repeats);
  if (k.state != State::Up) return false;  // waiting for its hold time, or dropped: its repeats too
  k.pressed = now;
  k.repeats = now;  // accepted at once: the platform's own delay is the right one
  k.order = ++presses_;
  if (settings_.bounce > 0 && k.released && now - *k.released < settings_.bounce) {
    k.state = State::Dropped;
    return false;
  }
  if (settings_.hold > 0) {
    k.state = State::Waiting;
    return false;
  }
  k.state = State::Down;
  return true;
}

bool TSteadyHand::Release(int key, bool autoRepeat, TClock now) {
  if (settings_.Off()) return true;
  auto found = keys_.find(key);
  if (found == keys_.end()) return false;  // pressed before the window had the keys
  Key& k = found->second;
  if (autoRepeat) return k.state == State::Down;
  bool goesOn = k.state == State::Down;
  k.state = State::Up;
  k.released = now;
  return goesOn;
}

bool TSteadyHand::Waits(int key) const {
  auto found = keys_.find(key);
  return found != keys_.end() && found->second.state == State::Waiting;
}

std::vector<int> TSteadyHand::Tick(TClock now) {
  std::vector<std::pair<std::uint64_t, int>> due;
  for (auto& [key, k] : keys_)
    if (k.state == State::Waiting && now - k.pressed >= settings_.hold) {
      k.state = State::Down;
      // The platform counts its repeat delay from the key going down; a person who needs the hold
      // time gets it counted from the press being accepted, like everyone else.
      k.repeats = now + settings_.repeatDelay;
      due.emplace_back(k.order, key);
    }
  std::sort(due.begin(), due.end());
  std::vector<int> keys;
  for (const auto& d : due) keys.push_back(d.second);
  return keys;
}

std::optional<TClock> TSteadyHand::NextDeadline() const {
  std::optional<TClock> next;
  for (const auto& [key, k] : keys_)
    if (k.state == State::Waiting && (!next || k.pressed + settings_.hold < *next)) next = k.pressed + settings_.hold;
  return next;
}

void TSteadyHand::Forget() {
  for (auto& [key, k] : keys_)
    if (k.state != State::Up) k.state = State::Up;
}
