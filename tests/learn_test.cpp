// Learning the user's words: the learnt file's lines, and the window counting the words the user
// types or takes from the list, keeping them, reading them back and starting afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "Alphabet.h"
#include "Completion.h"
#include "DictionaryLoad.h"
#include "Fifo.h"
#include "Learnt.h"
#include "PredictSettings.h"
#include "SettingsFile.h"
#include "TempDir.h"
#include "TrieImage.h"
#include "ProgramFixture.h"
#include "Widgets.h"

namespace {

TEST(LearntFileTest, LinesReadAsWordAndCount) {
  BuildAlphabet();
  struct Case {
    const char* bytes;  // UTF-8
    int badLine;        // 0: read
    const char* counts; // what was read, as the file would be written again
    const char* why;
  } cases[] = {
      {"", 0, "", "an empty file learnt nothing"},
      {"мама 3\nмыла 1\n", 0, "мама 3\nмыла 1\n", "the form the program writes"},
      {"мама 3\r\nМама 4", 0, "мама 7\n", "one word on two lines adds up, whatever its case or line end"},
      {"мама 99999999999999999999\n", 0, "мама 4294967295\n", "a huge count is the largest, not a wrap"},
      {"мама 4294967295\nмама 1\n", 0, "мама 4294967295\n", "a total past the largest stays there"},
      {"мама 3\nмыла\n", 2, "", "a word without a count"},
      {"мама 0\n", 1, "", "a word never used is no learnt word"},
      {"мама 3x\n", 1, "", "a count with a letter in it"},
      {"мама  3\n", 1, "", "two spaces: not what the program writes"},
      {"мама 3\n\nмыла 1\n", 2, "", "an empty line inside"},
      {"mama 3\n", 1, "", "a word of letters the dictionary has none of"},
  };
  for (const Case& c : cases) {
    TLearntCounts counts;
    int badLine = -1;
    EXPECT_EQ(ParseLearnt(c.bytes, counts, badLine), c.badLine == 0) << c.why;
    EXPECT_EQ(badLine, c.badLine) << c.why;
    EXPECT_EQ(LearntBytes(counts), c.counts) << c.why;
  }
}

// Learning is asked for in [predict]; a key of that name elsewhere is no such setting.
TEST(LearnSettingsTest, OnlyPredictLearnTurnsItOn) {
  struct Case {
    const char* file;
    bool learn;
    std::size_t problems;
  } cases[] = {
      {"", false, 0},
      {"[predict]\nlearn = on\n", true, 0},
      {"[predict]\ncursor = on\nscan = 2\n", false, 0},
      {"[speech]\nlearn = on\n", false, 1},
  };
  for (const Case& c : cases) {
    TSettings settings([](const std::string&) { return -1; });
    ReadSettingsFile(settings, "f.conf", c.file);
    EXPECT_EQ(PredictSettingsOf(settings).learn, c.learn) << c.file;
    EXPECT_EQ(settings.Problems().size(), c.problems) << c.file;
  }
}

// The image the next start reads the dictionary from holds the dictionary's counts, not the learnt ones
// added to them: the learnt file adds those again at each start.
TEST(LearntImageTest, TheDictionarysImageKeepsItsOwnCounts) {
  ClearDictionary();  // an image is only written of a trie whose root is the pools' first node
  BuildAlphabet();
  const std::int64_t settle = TrieImageSettleTime;
  TrieImageSettleTime = std::chrono::nanoseconds(std::chrono::milliseconds(50)).count();
  TempDir dir;
  const std::string dictionary = dir.Write("dictionary.txt", Ansi("мама 5\nмыла 3\nмыло 1\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // settled: its image may be written
  const std::string images = (dir.Path() / "cache").string();
  auto likeliestAfterMyl = [] {
    NextChoice out[kNextChoiceLimit];
    return NextChoices(Ansi("мыл"), out) > 0 ? out[0].ch : static_cast<unsigned char>(0);
  };
  StartLoadingDictionary(dictionary.c_str(), images);
  LoadDictionary(dictionary.c_str());
  ASSERT_FALSE(DictionaryFromImage());
  TLearnt learnt(dir.Write("learnt.txt", "мыло 9\n"), 5000);
  EXPECT_EQ(learnt.Start(), "");
  EXPECT_EQ(likeliestAfterMyl(), static_cast<unsigned char>(Ansi("о")[0])) << "learnt: мыло 1+9";
  ClearDictionary();

  StartLoadingDictionary(dictionary.c_str(), images);
  LoadDictionary(dictionary.c_str());
  EXPECT_TRUE(DictionaryFromImage());
  EXPECT_EQ(likeliestAfterMyl(), static_cast<unsigned char>(Ansi("а")[0])) << "the image's own: мыла 3 outweighs мыло 1";
  ClearDictionary();
  TrieImageSettleTime = settle;
}

class LearnTest : public ProgramTest {
 protected:
  std::string LearntPath() const { return (dir.Path() / "learnt.txt").string(); }
  void StartLearning() {
    Files files;
    files.dictionary = "мама 5\nмыла 3\nмыло 1\n";
    Start(files, [this] {
      Form1->Predict.learn = true;
      Form1->LearntFile = LearntPath();
    });
  }
  void Type(std::initializer_list<const char*> keys) {
    for (const char* key : keys) Click(key);
  }
  std::string Kept() const {
    std::ifstream in(LearntPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The letter a prediction puts first after `prefix` (UTF-8), ' ' for the word's end.
  std::string Likeliest(const char* prefix) const {
    NextChoice out[kNextChoiceLimit];
    return NextChoices(Ansi(prefix), out) > 0 ? Utf8(AnsiString(1, static_cast<char>(out[0].ch))) : "";
  }
};

TEST_F(LearnTest, UsedWordsAreKeptAndReadBackAndForgotten) {
  StartLearning();
  EXPECT_TRUE(ShownErrors().empty()) << "no file yet: nothing to say";
  Type({"м", "ы", "л", "о", "Пробел"});
  Type({"м", "ы", "л", "СЛОВА"});
  Tap(VK_RETURN);  // мыла from the list
  Type({"Пробел"});  // ends the word taken: one use, not two
  Type({"м", "а", "Пробел", "м", "ы", "л", "Пробел"});  // prefixes of words, no words
  ASSERT_EQ(Text(), "мыло мыла ма мыл ");
  EXPECT_EQ(Likeliest("мыл"), "а") << "мыла 3+1 still outweighs мыло 1+1";
  Form1->FinishText();
  EXPECT_EQ(Kept(), "мыла 1\nмыло 1\n");
  Stop();

  std::ofstream(LearntPath(), std::ios::binary) << "мыло 9\nмыши 4\n";  // мыши: no longer in the dictionary
  StartLearning();
  EXPECT_TRUE(ShownErrors().empty());
  EXPECT_EQ(Likeliest("мыл"), "о") << "read back: мыло 1+9 outweighs мыла 3";
  Type({"м", "ы", "л", "о", "Пробел"});
  Form1->FinishText();
  EXPECT_EQ(Kept(), "мыло 10\n") << "a word the dictionary lacks is dropped";
  Stop();

  std::string error;
  ASSERT_TRUE(ForgetLearnt(LearntPath(), error)) << error;
  EXPECT_FALSE(std::filesystem::exists(LearntPath()));
  EXPECT_TRUE(ForgetLearnt(LearntPath(), error)) << "forgotten already";
  StartLearning();
  EXPECT_TRUE(ShownErrors().empty());
  EXPECT_EQ(Likeliest("мыл"), "а") << "afresh: the dictionary's own counts";
}

TEST_F(LearnTest, ACountAtTheLargestDoesNotWrap) {
  std::ofstream(LearntPath(), std::ios::binary) << "мама 4294967295\n";
  StartLearning();
  Type({"м", "а", "м", "а", "Пробел"});
  NextChoice out[kNextChoiceLimit];
  ASSERT_EQ(NextChoices(Ansi("мама"), out), 1);
  EXPECT_EQ(out[0].weight, kMaxWordCount) << "5 + the file's count + one typed: the largest";
  EXPECT_EQ(Likeliest("м"), "а");
  Form1->FinishText();
  EXPECT_EQ(Kept(), "мама 4294967295\n");
}

TEST_F(LearnTest, ADamagedFileStartsAfreshWithOneMessage) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* said;      // part of the one message (UTF-8)
    bool replaced;         // what was learnt this time is kept in its place
  } cases[] = {
      {"a bad line", [](const std::string& p) { std::ofstream(p) << "мыло 9\nмыло девять\n"; }, "строка 2", true},
      {"too large", [](const std::string& p) {
         std::ofstream(p) << "мыло 9\n";
         std::filesystem::resize_file(p, kLearntLimit + 1);  // sparse: no disk is spent
       }, "Выученное начинается заново", true},
      {"a FIFO", [](const std::string&) {}, "не обычный файл", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(LearntPath());
    std::optional<TFifo> fifo;
    if (c.replaced)
      c.make(LearntPath());
    else
      fifo.emplace(LearntPath());
    ShownErrors().clear();
    StartLearning();
    ASSERT_EQ(ShownErrors().size(), 1u);
    EXPECT_NE(ShownErrors()[0].find(LearntPath()), std::string::npos) << ShownErrors()[0];
    EXPECT_NE(ShownErrors()[0].find(c.said), std::string::npos) << ShownErrors()[0];
    EXPECT_EQ(Likeliest("мыл"), "а") << "nothing of the file was counted";
    Form1->FinishText();
    if (c.replaced) EXPECT_EQ(Kept(), "") << "replaced at the end though nothing was learnt: said at one start only";
    Type({"м", "ы", "л", "о", "Пробел"});
    Form1->FinishText();
    EXPECT_EQ(ShownErrors().size(), 1u) << "said once";
    if (c.replaced)
      EXPECT_EQ(Kept(), "мыло 1\n");
    else
      EXPECT_TRUE(std::filesystem::is_fifo(LearntPath())) << "what is no file of ours is never replaced";
    Stop();
  }
}

}  // namespace
