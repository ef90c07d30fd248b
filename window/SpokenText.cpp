#include "SpokenText.h"

#include <algorithm>
#include <cstring>

#include "Ansi.h"

namespace {

bool IsLineBreak(unsigned char byte) { return byte == '\r' || byte == '\n'; }
bool IsSpace(unsigned char byte) { return byte == ' ' || byte == '\t'; }
unsigned char At(const AnsiString& text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// Where the sentence that holds position `p` starts: after the last end mark or line break before it.
std::size_t SentenceStart(const AnsiString& text, std::size_t p) {
  while (p > 0 && !EndsSentence(At(text, p - 1)) && !IsLineBreak(At(text, p - 1))) --p;
  return p;
}

// Where it ends: after the run of end marks that closes it, or at a line break or the text's end.
std::size_t SentenceEnd(const AnsiString& text, std::size_t p) {
  while (p < text.size() && !EndsSentence(At(text, p)) && !IsLineBreak(At(text, p))) ++p;
  while (p < text.size() && EndsSentence(At(text, p))) ++p;
  return p;
}

std::string Trimmed(const AnsiString& text, std::size_t begin, std::size_t end) {
  while (begin < end && IsSpace(At(text, begin))) ++begin;
  while (end > begin && IsSpace(At(text, end - 1))) --end;
  return Utf8(text.substr(begin, end - begin));
}

}  // namespace

bool EndsSentence(unsigned char byte) { return byte == '.' || byte == '!' || byte == '?' || byte == 0x85; }

bool EndsWord(unsigned char byte) {
  // The code page's own marks: … « » – — and the quotes.
  static const char kMarks[] = " \t\r\n.,!?:;\"()[]{}/\\\x85\xAB\xBB\x96\x97\x93\x94\x84";
  return byte != 0 && std::memchr(kMarks, byte, sizeof kMarks - 1) != nullptr;
}

std::string SpokenSentence(const AnsiString& text, int caret) {
  std::size_t p = static_cast<std::size_t>(std::clamp(caret, 0, static_cast<int>(text.size())));
  // Just after an end mark (and the spaces typed after it): the sentence it ended.
  std::size_t back = p;
  while (back > 0 && IsSpace(At(text, back - 1))) --back;
  if (back > 0 && EndsSentence(At(text, back - 1))) {
    std::size_t end = back;
    while (back > 0 && EndsSentence(At(text, back - 1))) --back;
    return Trimmed(text, SentenceStart(text, back), end);
  }
  std::string here = Trimmed(text, SentenceStart(text, p), SentenceEnd(text, p));
  if (!here.empty()) return here;
  // Nothing here yet: the sentence before it, across the line breaks and spaces between.
  while (back > 0 && (IsSpace(At(text, back - 1)) || IsLineBreak(At(text, back - 1)))) --back;
  if (back == p || back == 0) return "";
  return SpokenSentence(text, static_cast<int>(back));
}

std::string SpokenWord(const AnsiString& text, int caret) {
  std::size_t end = static_cast<std::size_t>(std::clamp(caret, 0, static_cast<int>(text.size())));
  // Back over the marks and spaces after it, a dash standing alone among them too.
  auto lone = [&](std::size_t i) {
    return text[i] == '-' && (i == 0 || EndsWord(At(text, i - 1)) || text[i - 1] == '-');
  };
  while (end > 0 && (EndsWord(At(text, end - 1)) || lone(end - 1))) --end;
  std::size_t begin = end;
  while (begin > 0 && !EndsWord(At(text, begin - 1))) --begin;
  // A hyphen at either end is a dash, not part of the word.
  while (begin < end && text[begin] == '-') ++begin;
  while (end > begin && text[end - 1] == '-') --end;
  return Utf8(text.substr(begin, end - begin));
}
