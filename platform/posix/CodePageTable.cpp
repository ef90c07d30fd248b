/*
 * Builds the CP1251 table by putting each byte through iconv on its own; a byte it cannot convert,
 * or all of them if iconv_open fails, stays U+FFFD.
 */
#include "CodePageTable.h"

#include <iconv.h>

std::array<char32_t, 256> BuildCp1251Codes() {
  std::array<char32_t, 256> codes{};
  codes.fill(U'\uFFFD');
  iconv_t cd = iconv_open("UTF-32LE", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return codes;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 4) continue;
    // Low byte first: 0xC0 comes out as 10 04 00 00, so U+0410.
    codes[static_cast<std::size_t>(b)] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
  }
  iconv_close(cd);
  return codes;
}
