#include "SpokenEcho.h"

#include "Speech.h"
#include "SpokenText.h"

TSpokenEcho::TSpokenEcho(TEcho mode, TSpeech& speech, const AnsiString& text)
    : mode_(mode), speech_(speech), length_(text.size()) {}

bool TSpokenEcho::Changed(const AnsiString& text, int caret) {
  bool grew = text.size() > length_;
  length_ = text.size();
  // The word said last is forgotten once it is erased, so that typing it again says it again.
  if (saidEnd_ > static_cast<int>(text.size())) saidEnd_ = -1;
  if (!grew || caret <= 0 || caret > static_cast<int>(text.size())) return false;
  unsigned char typed = static_cast<unsigned char>(text[caret - 1]);
  if (mode_ == TEcho::Sentence) {
    bool runGoesOn = caret >= 2 && EndsSentence(static_cast<unsigned char>(text[caret - 2]));
    if (!EndsSentence(typed) || runGoesOn) return false;
    std::string sentence = SpokenSentence(text, caret);
    if (sentence.empty()) return false;
    speech_.Say(sentence);
    return true;
  }
  if (mode_ != TEcho::Word || !EndsWord(typed)) return false;
  // A line break is two bytes; the word ends before both.
  int mark = caret - 1;
  if (typed == '\n' && mark > 0 && text[mark - 1] == '\r') --mark;
  // After a dash or a hyphen there is no word to end.
  if (mark == 0 || text[mark - 1] == '-' || EndsWord(static_cast<unsigned char>(text[mark - 1]))) return false;
  return SayWord(text, mark);
}

bool TSpokenEcho::WordPutIn(const AnsiString& text, int caret) {
  return mode_ == TEcho::Word && SayWord(text, caret);
}

bool TSpokenEcho::SayWord(const AnsiString& text, int end) {
  std::string word = SpokenWord(text, end);
  if (word.empty() || (end == saidEnd_ && word == saidWord_)) return false;
  speech_.Say(word);
  saidEnd_ = end;
  saidWord_ = word;
  return true;
}
