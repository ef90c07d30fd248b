// Saying the text aloud in the window, with a speech service that records instead of speaking
// (SpeakingWindowTest.*); what is said and when, without a window, is in spoken_text_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ansi.h"
#include "ProgramFixture.h"
#include "RecordingSpeech.h"

namespace {

using S = std::vector<std::string>;

// ---- The window ----

// The third layout gives the marks; the window speaks to a recorder the test keeps.
const char* const kLayoutsWithMarks =
    "3\nСтрочные\nПрописные\nЗнаки\n11\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя- \n11\n"
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ- \n11\n1234567890.,?!:;-()\"«» \n";

// The fixture feeds typing through the window's own keys, so the tests see what reaches the speech
// service only through the recorder that the form was handed.
class SpeakingWindowTest : public ProgramTest {
 protected:
  // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The form
  // then owns the recorder, so the returned pointer must not be used once the form has let it go.
  RecordingSpeech* Speak(TEcho echo, const std::string& problem = "", ExtraKeys extras = {}) {
    auto speech = std::make_unique<RecordingSpeech>();
    speech->problem = problem;
    RecordingSpeech* kept = speech.get();
    Files files;
    files.setInf = std::string(kLayoutsWithMarks);
    files.dictionary = "мама\nмыла\nраму\n";
    files.text = "Текст файла.\n";
    Start(files, [&] {
      Form1->Echo = echo;
      Form1->Extras = extras;
      Form1->Speech = std::move(speech);
    });
    return kept;
  }
  void Type(const std::string& letters) {
    // A byte of 0x80 or more is taken to begin a two-byte UTF-8 letter, which fits Cyrillic: "мы "
    // is five bytes and clicks three keys. A three-byte character such as "…" would be cut in two.
    for (std::size_t i = 0; i < letters.size();) {
      std::size_t n = (static_cast<unsigned char>(letters[i]) >= 0x80) ? 2 : 1;
      std::string letter = letters.substr(i, n);
      Click(letter == " " ? "Пробел" : letter);
      i += n;
    }
  }
};

TEST_F(SpeakingWindowTest, EachWordIsSaidOnceAsItIsTypedOrChosen) {
  RecordingSpeech* speech = Speak(TEcho::Word);
  EXPECT_EQ(speech->starts, 1) << "the service is got ready at the start";
  Type("мама ");
  Type("мы");
  Click("СЛОВА");
  Press(VK_RETURN);  // "мыла", the list's first word
  // The leading space ends "мыла", which was already said when the list put it in, so only "раму"
  // may be added here.
  Type(" раму ");
  EXPECT_EQ(speech->said, (S{"мама", "мыла", "раму"}));
  EXPECT_EQ(ShownErrors(), S{}) << "a service that works says nothing";
}

TEST_F(SpeakingWindowTest, ASentenceIsSaidAtItsEndMark) {
  RecordingSpeech* speech = Speak(TEcho::Sentence);
  Type("мама мыла раму");
  // The marks are on the third layout, so it has to be shown before "!" can be clicked.
  Click("Знаки");
  Click("!");
  EXPECT_EQ(speech->said, (S{"мама мыла раму!"}));
}

TEST_F(SpeakingWindowTest, AMissingServiceIsSaidOnceAfterStartUpAndTypingGoesOn) {
  RecordingSpeech* speech = Speak(TEcho::Word, "Речь недоступна: нет службы.");
  // ASSERT, because the next line reads the first element.
  ASSERT_EQ(ShownErrors().size(), 1u);
  EXPECT_NE(ShownErrors()[0].find("Речь недоступна: нет службы."), std::string::npos) << ShownErrors()[0];
  Type("да ");
  EXPECT_EQ(Text(), "Текст файла.\r\nда ");
  EXPECT_EQ(ShownErrors().size(), 1u) << "said once";
  // The word still reaches the recorder: the reported problem does not switch the echo off.
  EXPECT_EQ(speech->said, S{"да"});
}

TEST_F(SpeakingWindowTest, TheSpeakKeySaysTheSentenceAndStopsTheVoice) {
  RecordingSpeech* speech = Speak(TEcho::Off, "", {KeyRole::Speak});
  EXPECT_EQ(speech->starts, 1) << "the key wants the service ready";
  Type("мама мыла раму");
  EXPECT_EQ(speech->said, S{}) << "with the echo off, typing says nothing";
  Click("СКАЗАТЬ");
  EXPECT_EQ(speech->said, S{"мама мыла раму"}) << "the sentence at the caret, not the file's line before it";
  // Set by hand so that the same key meets a voice in mid-speech and takes its other course.
  speech->speaking = true;
  Click("СКАЗАТЬ");
  EXPECT_EQ(speech->stops, 1) << "pressed while it speaks: a stop";
  EXPECT_EQ(speech->said.size(), 1u) << "and nothing said again";
}

TEST_F(SpeakingWindowTest, WithEchoOffTheServiceIsNeverAsked) {
  RecordingSpeech* speech = Speak(TEcho::Off);
  Type("да ");
  // Unlike the test above, no speak key is asked for, so nothing needs the service and it is not
  // even started.
  EXPECT_EQ(speech->starts, 0);
  EXPECT_EQ(speech->said, S{});
}

}  // namespace
