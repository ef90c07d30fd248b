/*
 * Maps characters to keysyms one at a time, decoding the UTF-8 text and skipping whatever yields
 * 0.
 */
#include "Keysyms.h"

#include "Utf8.h"

TKeysym KeysymOf(char32_t code) {
  if (code == U'\n') return kKeysymReturn;
  if (code == U'\t') return kKeysymTab;
  if (code < 0x20 || (code >= 0x7f && code < 0xa0)) return 0;
  if (code <= 0xff) return code;
  // The euro sign, U+20AC, gives 0x010020AC.
  return 0x01000000 + code;
}

std::vector<TKeysym> KeysymsOf(const std::string& utf8, bool pressEnter) {
  std::vector<TKeysym> keysyms;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size();) {
    Utf8Char c = DecodeUtf8(bytes + i, utf8.size() - i);
    if (c.length <= 0) {
      // Stepping one byte guarantees progress and lets decoding resume at the next valid
      // character.
      ++i;
      continue;
    }
    i += c.length;
    if (TKeysym k = KeysymOf(c.code)) keysyms.push_back(k);
  }
  if (pressEnter) keysyms.push_back(kKeysymReturn);
  return keysyms;
}
