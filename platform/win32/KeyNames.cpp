/*
 * Turns key names from the settings and virtual keys from Windows into the same door numbers, so
 * that a pressed key can be matched with a named one. Both lookups work out letters, digits and F
 * keys by arithmetic and search one shared table for the rest; 0 means that nothing matched.
 */
#include "KeyNames.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "InputDoor.h"

namespace {
// A key's name in the settings, its number at the door (the one it has on Linux) and its virtual key.
struct TNamedKey {
  std::string_view name;
  int key;
  unsigned virtualKey;
};

constexpr int kMisc = 0x01000000;
// Names here must be lower case: KeyByName lowers what it is given before it compares, so an entry
// with a capital would not be found.
constexpr TNamedKey kNamed[] = {
    {"escape", kMisc + 0x00, 0x1B},      {"tab", kMisc + 0x01, 0x09},        {"backspace", kMisc + 0x03, 0x08},
    {"return", kMisc + 0x04, 0x0D},      {"enter", kMisc + 0x05, 0x0D},      {"insert", kMisc + 0x06, 0x2D},
    {"delete", kMisc + 0x07, 0x2E},      {"pause", kMisc + 0x08, 0x13},      {"print", kMisc + 0x09, 0x2C},
    {"clear", kMisc + 0x0B, 0x0C},       {"home", kMisc + 0x10, 0x24},       {"end", kMisc + 0x11, 0x23},
    {"left", kMisc + 0x12, 0x25},        {"up", kMisc + 0x13, 0x26},         {"right", kMisc + 0x14, 0x27},
    {"down", kMisc + 0x15, 0x28},        {"pageup", kMisc + 0x16, 0x21},     {"pagedown", kMisc + 0x17, 0x22},
    {"shift", kMisc + 0x20, 0x10},       {"control", kMisc + 0x21, 0x11},    {"alt", kMisc + 0x23, 0x12},
    {"capslock", kMisc + 0x24, 0x14},    {"numlock", kMisc + 0x25, 0x90},    {"scrolllock", kMisc + 0x26, 0x91},
    {"super_l", kMisc + 0x53, 0x5B},     {"super_r", kMisc + 0x54, 0x5C},    {"menu", kMisc + 0x55, 0x5D},
    {"back", kMisc + 0x61, 0xA6},        {"forward", kMisc + 0x62, 0xA7},    {"volumedown", kMisc + 0x70, 0xAE},
    {"volumemute", kMisc + 0x71, 0xAD},  {"volumeup", kMisc + 0x72, 0xAF},   {"mediaplay", kMisc + 0x80, 0xFA},
    {"mediastop", kMisc + 0x81, 0xB2},   {"mediaprevious", kMisc + 0x82, 0xB1},
    {"medianext", kMisc + 0x83, 0xB0},   {"mediatoggleplaypause", kMisc + 0x86, 0xB3},
    {"space", 0x20, 0x20},               {"apostrophe", 0x27, 0xDE},         {"comma", 0x2C, 0xBC},
    {"minus", 0x2D, 0xBD},               {"period", 0x2E, 0xBE},             {"slash", 0x2F, 0xBF},
    {"semicolon", 0x3B, 0xBA},           {"equal", 0x3D, 0xBB},              {"bracketleft", 0x5B, 0xDB},
    {"backslash", 0x5C, 0xDC},           {"bracketright", 0x5D, 0xDD},       {"quoteleft", 0x60, 0xC0},
};
constexpr int kF1 = kMisc + 0x30;  // F1..F24 follow one another, as VK_F1..VK_F24 do

std::string Lower(std::string_view s) {
  std::string lower(s);
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}
}  // namespace

int KeyByName(const std::string& name) {
  // Game pad names come first; 0 means the name is not one of them and the search goes on.
  if (int pad = PadKeyByName(name)) return pad;
  std::string lower = Lower(name);
  if (lower.size() == 1 && (std::isalnum(static_cast<unsigned char>(lower[0]))))
    return std::toupper(static_cast<unsigned char>(lower[0]));  // A..Z, 0..9: their own characters
  // A lone "f" has already been answered as the letter. "f5" gives kF1 + 4, while "f0" and "f25"
  // fall through to the table, which lacks them, and end as 0.
  if (lower.size() >= 2 && lower[0] == 'f' && lower.find_first_not_of("0123456789", 1) == std::string::npos) {
    int n = std::stoi(lower.substr(1));
    if (n >= 1 && n <= 24) return kF1 + n - 1;
  }
  for (const TNamedKey& k : kNamed)
    if (k.name == lower) return k.key;
  return 0;
}

int KeyOfVirtualKey(unsigned virtualKey, bool extended) {
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
    return static_cast<int>(virtualKey);
  // 0x70 to 0x87 are VK_F1 to VK_F24: 0x74 gives kF1 + 4, the number KeyByName gives for "F5".
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return kF1 + static_cast<int>(virtualKey - 0x70);
  // Return and the keypad's Enter share virtual key 0x0D, so the table alone could not tell them
  // apart.
  if (virtualKey == 0x0D) return extended ? kMisc + 0x05 : kMisc + 0x04;  // the keypad's Enter is extended
  for (const TNamedKey& k : kNamed)
    if (k.virtualKey == virtualKey && k.name != "enter") return k.key;
  return 0;
}
