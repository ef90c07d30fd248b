#include "Ansi.h"

#include <iconv.h>

namespace {
std::string Convert(const char* to, const char* from, std::string_view text) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string in(text);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char chunk[256];
  while (inLeft > 0) {
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(chunk, sizeof chunk - outLeft);
    if (done == static_cast<std::size_t>(-1) && outLeft == sizeof chunk && inLeft > 0) {
      out.push_back('?');  // a character the target lacks, or a broken sequence
      ++inPtr;
      --inLeft;
      while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80 && std::string_view(from) == "UTF-8") {
        ++inPtr;
        --inLeft;
      }
    }
  }
  iconv_close(cd);
  return out;
}
}  // namespace

AnsiString Ansi(std::string_view utf8) { return Convert("CP1251", "UTF-8", utf8); }

std::string Utf8(const AnsiString& ansi) { return Convert("UTF-8", "CP1251", ansi); }
