// Saying the text aloud: what is said of the text at the caret (SpokenText.*), when the echo says it
// (SpokenEcho.*), and the [speech] settings; the window that speaks is in speech_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ansi.h"
#include "RecordingSpeech.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SpeechSettings.h"
#include "SpokenEcho.h"
#include "SpokenText.h"

namespace {

using S = std::vector<std::string>;

// ---- What is said of the text ----

struct SentenceCase {
  const char* text;  // UTF-8; "|" marks the caret and is not part of the text
  const char* sentence;
  // Ends at the caret, where the sentence may run past it: "Па|па" gives "Па" here and "Папа спит"
  // above. Empty when there is no word.
  const char* word;
  const char* why;
};
// Each row needs its "|". Without it find gives npos, at + 1 wraps to 0, and the text under test
// would be the row twice over.
const SentenceCase kSentences[] = {
    {"Мама мыла раму. Па|па спит", "Папа спит", "Па", "in the middle: the whole sentence, on past the caret"},
    {"Мама мыла раму.|", "Мама мыла раму.", "раму", "just after the full stop: the sentence it ends"},
    {"Мама. Кто там?!|", "Кто там?!", "там", "a run of end marks ends one sentence"},
    {"Мама мыла раму. |", "Мама мыла раму.", "раму", "the space typed after the stop still speaks it"},
    {"Раз\r\nдва три|", "два три", "три", "back to the line break: a line is a sentence of its own"},
    {"Раз два\r\n|", "Раз два", "два", "after a line break, on an empty line: the line before it"},
    {"|", "", "", "an empty text says nothing"},
    {"слово|", "слово", "слово", "one word without punctuation: the whole line"},
    {"Да.\r\nНет… Ну|\r\nпока", "Ну", "Ну", "CR LF text: the line's last sentence, after the ellipsis"},
    {"кто-то, |", "кто-то,", "кто-то", "a hyphen inside a word stays, the comma after it does not"},
    {"сказал - |", "сказал -", "сказал", "a dash standing alone is no word"},
};

TEST(SpokenText, SentenceAndWordAtTheCaret) {
  for (const SentenceCase& c : kSentences) {
    std::string marked = c.text;
    std::size_t at = marked.find('|');
    AnsiString text = Ansi(marked.substr(0, at) + marked.substr(at + 1));
    // The caret counts code page bytes, one to a character, so it is measured after the
    // conversion. In the first row 18 characters stand before the mark, which gives 18, while the
    // UTF-8 text would give 32.
    int caret = static_cast<int>(Ansi(marked.substr(0, at)).size());
    EXPECT_EQ(SpokenSentence(text, caret), c.sentence) << c.why;
    EXPECT_EQ(SpokenWord(text, caret), c.word) << c.why;
  }
}

// For this text of 8 characters, 1000 acts as 8 and finds the last sentence, and -5 acts as 0 and
// finds the first.
TEST(SpokenText, ACaretOutsideTheTextIsTakenAtItsEdge) {
  AnsiString text = Ansi("Да. Нет.");
  EXPECT_EQ(SpokenSentence(text, 1000), "Нет.");
  EXPECT_EQ(SpokenSentence(text, -5), "Да.");
}

// ---- When the echo says it ----

// One edit as the keys make it: the text after it, the caret at its end.
struct Step {
  const char* text;  // UTF-8
  // True when the word list made the edit; the test then reports it by WordPutIn as well as
  // Changed.
  bool fromList = false;
};
struct EchoCase {
  TEcho mode;
  std::vector<Step> steps;
  // Everything said over all the steps, in order, so a word said twice or too early fails the row
  // too.
  S said;
  const char* why;
};

// The table is built at the first call and lives until the program ends, so the returned reference
// stays good. Steps build on one another within a row: after "да ", going back to "да" and typing
// the space again adds nothing, but erasing down to "д" makes the word new and it is said a second
// time.
const std::vector<EchoCase>& EchoCases() {
  static const std::vector<EchoCase> cases = {
      {TEcho::Word, {{"м"}, {"ма"}, {"ма "}, {"ма м"}, {"ма мы"}, {"ма мы "}}, {"ма", "мы"},
       "each word as the space after it is typed"},
      {TEcho::Word, {{"при"}, {"привет", true}, {"привет "}}, {"привет"},
       "a word from the list is said as it is put in, and not again by the space"},
      {TEcho::Word, {{"да"}, {"да."}, {"да.\r\n"}, {"да.\r\nи"}, {"да.\r\nи\r\n"}}, {"да", "и"},
       "a mark or a line break ends a word; the marks after it say nothing more"},
      {TEcho::Word, {{"да"}, {"да "}, {"да"}, {"д"}, {"дa"}, {"да"}, {"да "}}, {"да", "да"},
       "a word erased and typed again is said again"},
      {TEcho::Word, {{"да"}, {"да "}, {"да"}, {"да "}}, {"да"}, "only the space erased and typed again: said once"},
      {TEcho::Word, {{"кто"}, {"кто-"}, {"кто-то"}, {"кто-то "}}, {"кто-то"}, "a hyphen does not end a word"},
      {TEcho::Word, {{"да"}, {"да "}, {"да -"}, {"да - "}}, {"да"}, "a dash is no word to say, nor a second end"},
      {TEcho::Sentence, {{"Да"}, {"Да "}, {"Да или"}, {"Да или нет"}, {"Да или нет?"}, {"Да или нет?!"}},
       {"Да или нет?"}, "the sentence at its first end mark, once for the run"},
      {TEcho::Sentence, {{"Да."}, {"Да. Нет"}, {"Да. Нет…"}}, {"Да.", "Нет…"}, "each sentence of its own"},
      {TEcho::Sentence, {{"да"}, {"да", true}, {"да "}}, {}, "words are not said sentence by sentence"},
      {TEcho::Off, {{"да"}, {"да."}}, {}, "off says nothing"},
  };
  return cases;
}

TEST(SpokenEcho, SaysWhatEachEditFinishes) {
  for (const EchoCase& c : EchoCases()) {
    RecordingSpeech speech;
    // A new echo and recorder for each row, because the echo remembers between edits what it has
    // dealt with. Nothing said in one row may silence the next.
    TSpokenEcho echo(c.mode, speech, "");
    for (const Step& step : c.steps) {
      AnsiString text = Ansi(step.text);
      int caret = static_cast<int>(text.size());
      echo.Changed(text, caret);
      // The order is Changed, then WordPutIn with the same text and caret. For "при", "привет"
      // from the list, "привет ", the word is said at this call, and the Changed for the space
      // must stay silent.
      if (step.fromList) echo.WordPutIn(text, caret);
    }
    EXPECT_EQ(speech.said, c.said) << c.why;
  }
}

TEST(SpokenEcho, TheTextItStartsWithIsNotSaid) {
  RecordingSpeech speech;
  AnsiString start = Ansi("Старый текст.\r\n");
  // The starting text ends in a full stop and a line break, so it would count as a finished
  // sentence if it were taken as typed. Given to the constructor, it is what later edits are
  // compared with, and a Changed that brings the same text finishes nothing.
  TSpokenEcho echo(TEcho::Sentence, speech, start);
  echo.Changed(start, static_cast<int>(start.size()));
  EXPECT_EQ(speech.said, S{});
}

// ---- The settings ----

TEST(SpeechSettings, ReadFromTheFileWithTheServicesRanges) {
  TSettings settings([](const std::string&) { return 1; });
  // Checked before any file is read, so these two are the built-in defaults.
  EXPECT_EQ(EchoOf(settings), TEcho::Off) << "nothing given: nothing is said";
  EXPECT_EQ(SpeechSettingsOf(settings).language, "ru");
  ReadSettingsFile(settings, "f.conf",
                   "[speech]\necho = sentence\nvoice = ru\nrate = -100\npitch = 101\nvolume = 40\n");
  EXPECT_EQ(EchoOf(settings), TEcho::Sentence);
  TSpeechSettings speech = SpeechSettingsOf(settings);
  EXPECT_EQ(speech.voice, "ru");
  EXPECT_EQ(speech.rate, -100);
  EXPECT_EQ(speech.pitch, 0) << "out of range: the default";
  // The volume comes after the refused pitch, so this shows that one bad value does not stop the
  // rest from being read.
  EXPECT_EQ(speech.volume, 40);
  // Exactly one problem: the refused pitch is reported, and the accepted values add none.
  ASSERT_EQ(settings.Problems().size(), 1u);
  EXPECT_NE(settings.Problems()[0].find("строка 5"), std::string::npos) << settings.Problems()[0];
}

}  // namespace
