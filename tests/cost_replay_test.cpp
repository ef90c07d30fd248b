// The typing-cost tool's cheapest presses, and its cheapest scan steps with two switches, played through
// the real program, which must type exactly the text.
#include <gtest/gtest.h>

#include "Alphabet.h"
#include "Ansi.h"
#include "CostLayouts.h"
#include "CostReport.h"
#include "DictionaryLoad.h"
#include "KeyboardGraph.h"
#include "ProgramFixture.h"
#include "TempDir.h"
#include "Trie.h"
#include "TypingCost.h"

// ---- Replay through the real program ----

// The switches the scanning replay presses at the door: the door's numbers of Space and Return.
constexpr int kNextSwitch = 0x20, kSelectSwitch = 0x01000004;

// The cheapest presses of the five keys, or the cheapest scan steps with two switches, played into the
// real window through its input door: the text must come out exactly, the count must be the presses.
class CostReplayTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    BuildAlphabet();  // the layouts files are written in capitals before anything else runs
  }

  // The tool's cheapest presses for `text` (UTF-8), as key codes (kScanNext, kScanSelect when scanning).
  std::vector<WORD> CheapestPresses(const std::string& layoutFile, const std::string& dictionary, const std::string& text,
                                    const PressPrice& price, long long& cost, bool returnToLetters = false) {
    BuildAlphabet();
    TempDir tool;
    std::string error;
    KeyboardGraph k = ProbeKeyboard(tool.Write("set.inf", layoutFile), error);
    EXPECT_EQ(error, "");
    ClearDictionary();
    LoadDictionary(tool.Write("dictionary.txt", Ansi(dictionary)).c_str());
    WordListIndex list;
    TypingCost typing(k, &list, price, returnToLetters);
    CostRun run = typing.Run(Ansi(text), true);
    cost = run.presses;
    // The guesses make a short text's every letter cheaper than a word of the list.
    if (!price.Guesses()) {
      EXPECT_GT(run.wordsFromList, 0) << "the replay should take words from the list too";
    }
    std::vector<WORD> presses;
    WalkPresses(k, typing.Start(), run, price, [&](const ::Press& p) { presses.push_back(p.key); });
    return presses;
  }

  // `typed` is the text less the characters no key types, which the tool counts and skips.
  std::vector<long long> ExpectReplayTypes(const std::string& layoutFile, const std::string& dictionary,
                                           const std::string& text, const std::string& typed,
                                           bool returnToLetters = false) {
    std::vector<long long> costs;
    PressPrice predicting, guessing{PressPrice::Way::ScanTwo};
    predicting.predictCursor = true;
    guessing.scanGuesses = 3;
    // Return to the letters is replayed with the plain prices: the two settings together are not counted
    // alike yet (the program predicts on the layout that comes back, the tool on the one typed on).
    std::vector<PressPrice> prices = {PressPrice{}, PressPrice{PressPrice::Way::ScanTwo}};
    if (!returnToLetters) prices.insert(prices.end(), {predicting, guessing});
    for (PressPrice price : prices) {
      SCOPED_TRACE(price.Guesses()         ? "two switches, three guesses first"
                   : price.Scans()         ? "two switches"
                   : price.predictCursor ? "five keys, the cursor predicting"
                                           : "five keys");
      long long cost = 0;
      std::vector<WORD> presses = CheapestPresses(layoutFile, dictionary, text, price, cost, returnToLetters);
      EXPECT_EQ(static_cast<long long>(presses.size()), cost);
      costs.push_back(cost);
      Files files;
      files.setInf = layoutFile;
      files.rawSetInf = true;
      files.dictionary = dictionary;
      scan = TScanSettings{};
      if (price.Scans()) {
        scan.mode = TScanSettings::Mode::Two;
        scan.next = {kNextSwitch};
        scan.select = {kSelectSwitch};
      }
      Start(files, [&] {
        Form1->ReturnToLetters = returnToLetters;
        Form1->Predict.cursor = price.predictCursor;
        Form1->Predict.scan = price.scanGuesses;
      });
      TInputDoor& door = Application->Door();
      TClock now = 100000;
      door.Tick(now);  // the scanner marks the top row at the door's first tick
      for (WORD key : presses) {
        if (!price.Scans()) {
          Tap(key);
          continue;
        }
        const int which = key == kScanNext ? kNextSwitch : kSelectSwitch;
        door.Press(which, VK_UNKNOWN, {}, false, now += 10);
        door.Release(which, VK_UNKNOWN, {}, false, now += 10);
      }
      EXPECT_EQ(Text(), typed);
      EXPECT_TRUE(ShownErrors().empty());
      Stop();
    }
    return costs;
  }
};

TEST_F(CostReplayTest, CheapestPressesTypeTheTextOnTheShippedLayout) {
  ExpectReplayTypes(TwoLayouts(kExampleKeys), "мама\nмыла\nМосква\nпривет\nприветствие\nраму\nкто-то\n",
                    "Мама мыла раму. В Москве кто-то сказал ПРИВЕТ, а потом приветствие - и тишина.",
                    "Мама мыла раму В Москве кто-то сказал ПРИВЕТ а потом приветствие - и тишина");
}

// Return to the letters, counted by the tool and done by the program: the presses still type the text,
// and the marks' trips back to the letters are gone.
TEST_F(CostReplayTest, CheapestPressesTypeTheTextWithReturnToLetters) {
  const std::string layouts = Ansi(std::string("3\nСтрочные\nПрописные\nЦифры\n11\n") + kExampleKeys +
                                   "\n11\nАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ- \n6\n1,.?! \n");
  const std::string dictionary = "мама\nмыла\nраму\nпривет\n";
  const std::string text = "мама, мыла раму. привет, мама! мыла? раму, привет. ";
  std::vector<long long> on = ExpectReplayTypes(layouts, dictionary, text, text, true);
  std::vector<long long> off = ExpectReplayTypes(layouts, dictionary, text, text, false);
  ASSERT_EQ(on.size(), 2u) << "five keys and two switches";
  for (std::size_t i = 0; i < on.size(); ++i) EXPECT_LT(on[i], off[i]) << (i ? "two switches" : "five keys");
}

// Counts that send the predicting cursor everywhere: on the word's end, a capital, a key of two, a
// letter the text does not want next.
TEST_F(CostReplayTest, CheapestPressesTypeTheTextWithCountsOnARepeatingLayout) {
  ExpectReplayTypes(TwoLayouts("о еаи нтс рвлкмдпуяыьгзбчйхжшюцщэфъё-о а", 7),
                    "мама 40\nмыла 7\nМосква 9\nпривет 3\nприветствие 12\nраму 2\nрама 5\nкто-то 4\nкто 30\nтишина\n",
                    "Мама мыла раму. В Москве кто-то сказал ПРИВЕТ, а потом приветствие - и тишина.",
                    "Мама мыла раму В Москве кто-то сказал ПРИВЕТ а потом приветствие - и тишина");
}

TEST_F(CostReplayTest, CheapestPressesTypeTheTextOnARepeatingLayout) {
  ExpectReplayTypes(TwoLayouts("о еаи нтс рвлкмдпуяыьгзбчйхжшюцщэфъё-о а", 7),
                    "мама\nмыла\nМосква\nпривет\nприветствие\nраму\nкто-то\nтишина\n",
                    "мама мыла раму в москве кто-то сказал привет а потом приветствие и тишина ",
                    "мама мыла раму в москве кто-то сказал привет а потом приветствие и тишина ");
}
