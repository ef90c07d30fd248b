/*
 * Turns raw key events into calls on the target. Press and Release translate the key number, then
 * ask the steady-hand filter; what passes is offered to the taker and, unless claimed, goes to the
 * target. A press held back by the filter waits with its translated code until Tick delivers it
 * through the same path as an immediate one. Without a target, or once closed, events are dropped.
 */
#include "InputDoor.h"

#include <algorithm>
#include <cctype>

namespace {
// Indexed by the TAction value, so the order must match that enum.
constexpr WORD kActionCode[kActionCount] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN};

struct PadName {
  const char* name;
  int key;
};
// The first name of each button is the one the manual gives; the others are the common letters.
constexpr PadName kPadNames[] = {
    {"PadUp", kPadUp},
    {"PadDown", kPadDown},
    {"PadLeft", kPadLeft},
    {"PadRight", kPadRight},
    {"PadSouth", kPadSouth},
    {"PadA", kPadSouth},
    {"PadEast", kPadEast},
    {"PadB", kPadEast},
    {"PadWest", kPadWest},
    {"PadX", kPadWest},
    {"PadNorth", kPadNorth},
    {"PadY", kPadNorth},
    {"PadBack", kPadBack},
    {"PadStart", kPadStart},
    {"PadGuide", kPadGuide},
    {"PadLeftShoulder", kPadLeftShoulder},
    {"PadRightShoulder", kPadRightShoulder},
    {"PadLeftStick", kPadLeftStick},
    {"PadRightStick", kPadRightStick},
};

bool SameLetters(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  // Both must end together, so "PadU" does not match "PadUp".
  return i == a.size() && !b[i];
}
}  // namespace

int PadKeyByName(const std::string& name) {
  for (const PadName& p : kPadNames)
    if (SameLetters(name, p.name)) return p.key;
  return 0;
}

std::vector<std::string> PadKeyNames() {
  std::vector<std::string> names;
  for (const PadName& p : kPadNames) names.push_back(p.name);
  return names;
}

void TInputDoor::SetAction(TAction action, const std::vector<int>& keys, const std::vector<int>& defaults,
                           int spaceKey) {
  int a = static_cast<int>(action);
  // Order counts: the same keys listed in another order are not the default, and Space then sends
  // the action's own code.
  bool isDefault = keys == defaults;
  // Only keys this action still holds are dropped. One that another action has since listed
  // belongs to that action and stays.
  std::erase_if(map_, [&](const auto& entry) { return actions_.at(entry.first) == a; });
  defaults_[a] = defaults;
  for (int key : keys) {
    map_[key] = (isDefault && key == spaceKey) ? WORD{VK_SPACE} : kActionCode[a];
    actions_[key] = a;
  }
  // A default key that no action lists now does nothing: the user gave it away.
  silenced_.clear();
  // Every action's defaults are checked against the whole map, because a key dropped by one action
  // may now be listed by another.
  for (const auto& list : defaults_)
    for (int key : list)
      if (!map_.count(key)) silenced_[key] = true;
}

WORD TInputDoor::Translate(int key, WORD own) const {
  if (auto found = map_.find(key); found != map_.end()) return found->second;
  // An unlisted pad button never falls back to `own`; only keyboard numbers do.
  if (silenced_.count(key) || key >= kPadFirst) return VK_UNKNOWN;
  return own;
}

void TInputDoor::SetTarget(TKeyTarget* target) {
  target_ = target;
  closed_ = false;
  timer_.reset();
  if (target) timer_ = std::make_unique<TTimer>([this](TObject*) { Tick(clock_()); });
  Rearm();
}

void TInputDoor::Close() {
  closed_ = true;
  steady_.Forget();
  waiting_.clear();
  Rearm();
}

void TInputDoor::SetRepeatDelay(int ms) {
  TSteadyHandSettings settings = steady_.Settings();
  settings.repeatDelay = ms;
  steady_.Set(settings);
}

void TInputDoor::SetTaker(TKeyTaker* taker) {
  taker_ = taker;
  Rearm();  // a new taker may want its first step at once
}

void TInputDoor::Forget() {
  steady_.Forget();
  waiting_.clear();
  Rearm();
}

void TInputDoor::Press(int key, WORD own, TShiftState shift, bool autoRepeat, TClock now) {
  if (!Open()) return;
  WORD code = Translate(key, own);
  if (steady_.Press(key, autoRepeat, now))
    Down(key, code, shift, autoRepeat, now);
  else if (steady_.Waits(key))
    waiting_[key] = Held{code, shift};
  Rearm();
}

void TInputDoor::Release(int key, WORD own, TShiftState shift, bool autoRepeat, TClock now) {
  if (!Open()) return;
  WORD code = Translate(key, own);
  if (!autoRepeat) waiting_.erase(key);  // let go before its hold time: it never happened
  if (steady_.Release(key, autoRepeat, now)) {
    target_->Guard([&] {
      if (taker_ && !autoRepeat && taker_->Release(key, now)) return;
      target_->KeyUp(code, shift, autoRepeat);
      // Open is asked again because the KeyUp handler may have closed the window.
      if (taker_ && !autoRepeat && Open()) taker_->Passed(now);
    });
  }
  Rearm();
}

void TInputDoor::Down(int key, WORD code, TShiftState shift, bool autoRepeat, TClock now) {
  target_->Guard([&] {
    if (taker_ && taker_->Press(key, autoRepeat, now)) return;
    target_->KeyDown(code, shift, autoRepeat);
    if (taker_ && Open()) taker_->Passed(now);
  });
}

std::optional<TClock> TInputDoor::NextDeadline() const {
  if (!Open()) return std::nullopt;
  std::optional<TClock> steady = steady_.NextDeadline();
  std::optional<TClock> taker = taker_ ? taker_->NextDeadline() : std::nullopt;
  if (steady && taker) return std::min(*steady, *taker);
  return steady ? steady : taker;
}

void TInputDoor::Tick(TClock now) {
  if (!Open()) return;
  for (int key : steady_.Tick(now)) {
    if (!Open()) break;  // a held-back press closed the window: the rest never happened
    auto found = waiting_.find(key);
    // A handler run earlier in this loop may have called Forget, which empties waiting_.
    if (found == waiting_.end()) continue;
    // Copied and erased before Down, whose handlers may change waiting_ and invalidate the
    // iterator.
    Held held = found->second;
    waiting_.erase(found);
    Down(key, held.code, held.shift, false, now);
  }
  if (taker_ && Open()) target_->Guard([&] { taker_->Tick(now); });
  Rearm();
}

void TInputDoor::Rearm() {
  if (!timer_) return;
  // A closed door has no deadline, so this also stops the timer.
  if (std::optional<TClock> due = NextDeadline())
    timer_->StartAt(*due);
  else
    timer_->Stop();
}
