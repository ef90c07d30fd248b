#include "CodePageTable.h"

#include <windows.h>

std::array<char32_t, 256> BuildCp1251Codes() {
  std::array<char32_t, 256> codes{};
  codes.fill(U'\uFFFD');
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    wchar_t out[2] = {};
    if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, out, 2) != 1) continue;
    // The system passes a byte the code page leaves unassigned (98) through as the C1 control of the
    // same number; no assigned byte of the upper half stands for one.
    if (b >= 0x80 && out[0] >= 0x80 && out[0] <= 0x9F) continue;
    codes[static_cast<std::size_t>(b)] = out[0];
  }
  return codes;
}
