// The spoken echo: as the user types, each word (or each sentence) is handed to the speech service the
// moment it is finished, so the person in front of the screen hears what was typed for them. It owns
// nothing of the editor: the window tells it of every change of the text and of a word put in from the
// list. A word is said once: the space typed after a word the list put in does not say it again.
//
//   what was typed                          | echo = word           | echo = sentence
//   ----------------------------------------+-----------------------+------------------------------
//   a space, a mark or a line break after   | that word             | —
//   a word                                  |                       |
//   . ! ? or …                              | the word before it    | the sentence it ends (once
//                                           |                       | for a run such as ?! or ...)
//   a word from the list                    | that word, at once    | —
//   an erase, a letter                      | —                     | —
#pragma once

#include <string>

#include "SpeechSettings.h"
#include "System.h"

class TSpeech;

class TSpokenEcho {
 public:
  // `text` is what the editor holds when the echo starts: none of it is said.
  TSpokenEcho(TEcho mode, TSpeech& speech, const AnsiString& text);

  // The editor's text changed; `caret` is where the change left it. Whether something was said.
  bool Changed(const AnsiString& text, int caret);
  // The word list has just put a word in, ending at `caret`. Whether it was said.
  bool WordPutIn(const AnsiString& text, int caret);

 private:
  bool SayWord(const AnsiString& text, int end);

  TEcho mode_;
  TSpeech& speech_;
  std::size_t length_;  // the text's length at the last change: a change that shortens it types nothing
  int saidEnd_ = -1;    // where the word said last ends; -1 when it is gone or none was said
  std::string saidWord_;
};
