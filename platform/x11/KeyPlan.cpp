#include "KeyPlan.h"

#include <algorithm>

namespace {
// The spare key codes and what each holds now, the one used longest ago first.
class TSpares {
 public:
  explicit TSpares(const std::vector<unsigned>& codes) {
    for (unsigned code : codes) held_.push_back({code, 0});
  }
  bool Empty() const { return held_.empty(); }

  // The spare that holds `keysym`, moved to the end as the one used last; `fresh` when it had to be
  // given the keysym first.
  unsigned Take(TKeysym keysym, bool& fresh) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.keysym == keysym; });
    fresh = it == held_.end();
    if (fresh) {
      it = held_.begin();
      it->keysym = keysym;
    }
    Held taken = *it;
    held_.erase(it);
    held_.push_back(taken);
    return taken.code;
  }
  std::vector<unsigned> Used() const {
    std::vector<unsigned> used;
    for (const Held& h : held_)
      if (h.keysym != 0) used.push_back(h.code);
    std::sort(used.begin(), used.end());
    return used;
  }

 private:
  struct Held {
    unsigned code;
    TKeysym keysym;  // 0: not mapped yet
  };
  std::vector<Held> held_;
};
}  // namespace

TKeyPlan PlanKeys(const std::vector<TKeysym>& keysyms, const TKeyLookup& lookup, const std::vector<unsigned>& spares) {
  TKeyPlan plan;
  TSpares free(spares);
  for (TKeysym keysym : keysyms) {
    TKeyPlace place = lookup(keysym);
    if (place.keycode == 0) {
      if (free.Empty()) break;
      bool fresh = false;
      place = {free.Take(keysym, fresh), false};
      if (fresh) plan.steps.push_back({TKeyStep::TKind::Map, place.keycode, keysym});
    }
    plan.steps.push_back({TKeyStep::TKind::Tap, place.keycode, keysym, place.shift});
    ++plan.planned;
  }
  for (unsigned code : free.Used()) plan.steps.push_back({TKeyStep::TKind::Unmap, code, 0});
  return plan;
}
