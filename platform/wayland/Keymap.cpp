/*
 * Builds the XKB text and the keysym-to-key table together in one pass, so that the two agree on
 * each key's number.
 */
#include "Keymap.h"

#include <cstdio>

namespace {
// XKB's key codes are the evdev ones plus 8; the first ones are left alone, as a real keyboard's are.
constexpr unsigned kFirstCode = 9;
constexpr unsigned kEvdevOffset = 8;

std::string Hex(TKeysym keysym) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lx", keysym);
  return hex;
}
}  // namespace

TKeymap MakeKeymap(const std::vector<TKeysym>& keysyms) {
  TKeymap map;
  std::string codes, symbols;
  unsigned next = kFirstCode;
  for (TKeysym k : keysyms) {
    // A repeated keysym keeps its first key. For the keysyms a, b, a the codes are 9 and 10, the
    // table holds 1 and 2 after the offset is taken off, and the map's maximum stays 255.
    if (map.keycode.count(k)) continue;
    const std::string name = "<K" + std::to_string(next) + ">";
    codes += "    " + name + " = " + std::to_string(next) + ";\n";
    symbols += "    key " + name + " { [ " + Hex(k) + " ] };\n";
    map.keycode[k] = next - kEvdevOffset;
    ++next;
  }
  map.text = "xkb_keymap {\n  xkb_keycodes \"text\" {\n    minimum = 8;\n    maximum = " +
             std::to_string(next < 256 ? 255 : next) + ";\n" + codes +
             "  };\n  xkb_types \"text\" { include \"complete\" };\n"
             "  xkb_compatibility \"text\" { include \"complete\" };\n  xkb_symbols \"text\" {\n" +
             symbols + "  };\n};\n";
  return map;
}
