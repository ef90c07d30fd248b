// What typing a text takes on an X keyboard, worked out before a key is pressed: each character's
// keysym, the key that gives it in the current map (with Shift or without), and for a character the map
// has no key for, a spare key code given that keysym for the moment and given back at the end. Pure:
// the map is asked through a function, so the plan is tested without a server. Each character's keysym
// is Keysyms.h's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Keysyms.h"

// Where the current map gives a keysym: its key code (0: no key gives it) and whether Shift is held.
struct TKeyPlace {
  unsigned keycode = 0;
  bool shift = false;
};
using TKeyLookup = std::function<TKeyPlace(TKeysym)>;

// One step of the plan. Map gives `keycode` the keysym `keysym` on both levels; Tap presses and
// releases it (with Shift around it when `shift`); Unmap gives a spare key code back its emptiness.
struct TKeyStep {
  enum class TKind { Map, Tap, Unmap } kind;
  unsigned keycode;
  TKeysym keysym;  // Map; and Tap, for what it types
  bool shift = false;

  bool operator==(const TKeyStep& o) const {
    return kind == o.kind && keycode == o.keycode && keysym == o.keysym && shift == o.shift;
  }
};

// The steps that type `keysyms`. Each keysym the map lacks takes a spare key code of its own for the
// whole text, so a target that reads its map late still reads the right one; with more such keysyms
// than spares, the one used longest ago gives its key code up. Every spare that was mapped is unmapped
// at the end. With no spare at all and a keysym the map lacks, the plan stops before that keysym and
// `planned` says how many keysyms it holds.
struct TKeyPlan {
  std::vector<TKeyStep> steps;
  std::size_t planned = 0;
};
TKeyPlan PlanKeys(const std::vector<TKeysym>& keysyms, const TKeyLookup& lookup,
                  const std::vector<unsigned>& spares);
