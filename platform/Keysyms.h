// The keysyms of a text: the numbers X and XKB keyboards (so Wayland's too) give the characters a key
// types, for a backend that types a text into another window. Pure, and the same on every desktop.
//
//   character                    | keysym
//   -----------------------------+---------------------------------------------
//   LF                           | Return; a CR is dropped (CR LF is one line break)
//   Tab                          | Tab
//   U+0020..U+007E, U+00A0..U+00FF | the Latin-1 keysym, the same number
//   any other                    | the Unicode keysym 0x01000000 + code point
//   another control character    | none: it is left out
#pragma once

#include <string>
#include <vector>

using TKeysym = unsigned long;

constexpr TKeysym kKeysymReturn = 0xff0d;
constexpr TKeysym kKeysymTab = 0xff09;

// The keysym of one character; 0 for one that is not typed.
TKeysym KeysymOf(char32_t code);
// The keysyms of a UTF-8 text, in order, then Return when `pressEnter`; bytes that are not UTF-8 are
// left out, as they would be by any program that reads the text.
std::vector<TKeysym> KeysymsOf(const std::string& utf8, bool pressEnter);
