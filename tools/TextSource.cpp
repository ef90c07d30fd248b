/*
 * Turns a file's bytes into code page 1251 and, on request, folds them into lower-case words with
 * one space after each. Decoding stops at the first broken sequence, but merely counts characters
 * the code page lacks; folding works on the decoded bytes.
 */
#include "TextSource.h"

#include <unordered_map>

#include "Alphabet.h"
#include "Ansi.h"
#include "CostError.h"

namespace {
// Length of the UTF-8 sequence starting at `s[i]`, or 0 when it is broken.
std::size_t SequenceLength(const std::string& s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 0xD0 begins two bytes, 0xE2 three. A continuation
  // byte in this place gives 0.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}
}  // namespace

SourceText DecodeText(const std::string& raw, bool cp1251, const std::string& path) {
  SourceText text;
  if (cp1251) {
    text.bytes = raw;
    return text;
  }
  // Each distinct character goes through the platform's converter once.
  std::unordered_map<std::string, int> byteOf;  // -1: the code page lacks it
  text.bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t n = SequenceLength(raw, i);
    if (n == 0)
      throw CostError(path + ": not UTF-8 (a broken sequence at byte " + std::to_string(i) +
                          "); give --cp1251 for a code page 1251 text", 1);
    if (n == 1) {
      text.bytes.push_back(raw[i]);
    } else {
      std::string ch = raw.substr(i, n);
      auto it = byteOf.find(ch);
      if (it == byteOf.end()) {
        AnsiString b = Ansi(ch);
        // The converter's "?" is read as a missing character. A real question mark is one byte and
        // never gets here.
        it = byteOf.emplace(ch, b.size() == 1 && b != "?" ? static_cast<unsigned char>(b[0]) : -1).first;
      }
      if (it->second < 0)
        ++text.lost;
      else
        text.bytes.push_back(static_cast<char>(it->second));
    }
    i += n;
  }
  return text;
}

AnsiString FoldText(const AnsiString& text) {
  AnsiString out;
  AnsiString word;
  auto flush = [&] {
    while (!word.empty() && word.back() == '-') word.pop_back();
    // A word of hyphens alone is empty by now, so it adds neither letters nor a space.
    std::size_t start = word.find_first_not_of('-');
    if (start != AnsiString::npos) out += word.substr(start) + ' ';
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Only the first hyphen of a pair counts as the dash; the second opens the next word and flush
    // strips it. "да--нет-" thus becomes "да нет ".
    bool dash = c == kHyphen && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == kHyphen;
    if (!IsLetter(c) || dash) {  // two hyphens in a row are a dash between words
      flush();
      continue;
    }
    word.push_back(static_cast<char>(ToLower(c)));
  }
  flush();
  return out;
}
