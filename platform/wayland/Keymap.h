// A keyboard map of our own for a virtual keyboard: one key for each keysym a text needs, on its first
// level, so that the text arrives whatever layout the desktop's own keyboard has. Pure: the map is XKB's
// text format, which the compositor compiles and hands to the window the keys go to.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Keysyms.h"

struct TKeymap {
  std::string text;                     // xkb_keymap { ... }
  std::map<TKeysym, unsigned> keycode;  // each keysym's key, as the virtual keyboard names it (evdev)
};

// The map for the distinct keysyms of `keysyms`, in the order they first come.
TKeymap MakeKeymap(const std::vector<TKeysym>& keysyms);
