// The typing-cost tool: hand-counted costs on the shipped 11-column grid, the folded text, the fast
// search's agreement with the full search (for the five keys and for scanning), and the bad-input matrix
// of the command. The replay of its presses through the real program is in cost_replay_test.cpp.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <sstream>

#include "Alphabet.h"
#include "Ansi.h"
#include "CostCommand.h"
#include "CostLayouts.h"
#include "CostReport.h"
#include "DictionaryLoad.h"
#include "FoldedCost.h"
#include "KeyLine.h"
#include "KeyboardGraph.h"
#include "PoolListing.h"
#include "TempDir.h"
#include "TextSource.h"
#include "Trie.h"
#include "TypingCost.h"
#include "WholeFile.h"

namespace {
struct Measured {
  long long letters, withList, words, fromList;
};

class CostTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildAlphabet(); }

  KeyboardGraph Keyboard(const std::string& layoutFile) {
    std::string error;
    KeyboardGraph k = ProbeKeyboard(dir.Write("set.inf", layoutFile), error);
    EXPECT_EQ(error, "");
    return k;
  }
  void Dictionary(const std::string& utf8Words) {
    ClearDictionary();
    LoadDictionary(dir.Write("dictionary.txt", Ansi(utf8Words)).c_str());
  }
  Measured Measure(const KeyboardGraph& k, const std::string& utf8Text, PressPrice price = {}) {
    WordListIndex list;
    CostRun letters = TypingCost(k, nullptr, price).Run(Ansi(utf8Text), false);
    CostRun withList = TypingCost(k, &list, price).Run(Ansi(utf8Text), true);
    return Measured{letters.presses, withList.presses, withList.words, withList.wordsFromList};
  }

  TempDir dir;
};

// Counted by hand on the shipped grid: 11 columns, 4 rows; а at (0,0), п (1,5), я (2,10), hyphen (3,0),
// space (3,1), the switch key (3,2), СЛОВА (3,5), ВЫХОД (3,6) drawn over (3,7)..(3,10).
struct HandCase {
  const char* keys;  // the first layout's key line
  const char* dictionary;
  const char* text;
  long long letters, withList, fromList;
  const char* why;
};
const HandCase kHandCases[] = {
    {kExampleKeys, "", "аб ", 5, 5, 0, "а: Enter; б: Right Enter; space: Up (wraps to row 3) Enter"},
    {kExampleKeys, "", "я ", 8, 8, 0,
     "я: Left (wraps to column 10) Down Down Enter; space: Right (wraps to column 0) Down Right Enter"},
    {kExampleKeys, "привет\n", "привет ", 32, 14, 1,
     "п: Left, Up into an empty cell so onto ВЫХОД, Left Up Up, Enter; СЛОВА: Up Up Enter, Enter on item 0; "
     "space: Right to ВЫХОД, Right wraps to (3,0), Right Enter. Letter by letter р 2, и 5, в 5, е 4, т 5, space 5"},
    {kExampleKeys, "", "- а ", 10, 10, 0, "hyphen: Up Enter; space: Right Enter; а: Left Down Enter; space: Up Right Enter"},
    {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя- а", "", "- а ", 8, 8, 0,
     "а repeated at (3,2), right of the space: Right Enter there and Left Enter back"},
    {kExampleKeys, "", "Да ", 20, 20, 0,
     "Прописные: Up Right Right Enter; Д on the capitals' own cursor at (0,0): Right×4 Enter; "
     "Строчные from there: Up Left Left Enter; а: Down Left Left Enter; space: Up Right Enter"},
};

TEST_F(CostTest, HandCountedCostsOnTheShippedGrid) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.why);
    KeyboardGraph k = Keyboard(TwoLayouts(c.keys));
    Dictionary(c.dictionary);
    Measured m = Measure(k, c.text);
    EXPECT_EQ(m.letters, c.letters);
    EXPECT_EQ(m.withList, c.withList);
    EXPECT_EQ(m.fromList, c.fromList);
  }
}

// Counted by hand for scanning on the same grid: every key from the top row, its row's number of nexts,
// select, its column's number of nexts, select; the list after "СЛОВА": one next per item above, select.
const HandCase kScanCases[] = {
    {kExampleKeys, "", "аб ", 11, 11, 0, "а (0,0): 2; б (0,1): 3; space (3,1): 3+1+2 = 6"},
    {kExampleKeys, "", "я ", 20, 20, 0, "я (2,10): 2+10+2 = 14, the far end of a row; space 6"},
    {kExampleKeys, "привет\n", "привет ", 56, 25, 1,
     "п (1,5): 8; СЛОВА (3,5): 10 and select on item 0: 11; space 6. Letter by letter р 9, и 11, в 4, е 7, т 11"},
    {kExampleKeys, "привет\nпри\n", "привет ", 56, 26, 1, "привет is item 1 under п: one next more"},
    {kExampleKeys, "", "Да ", 28, 28, 0,
     "Прописные (3,2): 7; Д (0,4) from the capitals' top row: 6; Строчные (3,2): 7; а 2; space 6"},
    {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя- а", "", "- а ", 19, 19, 0,
     "no cursor to stay near: hyphen (3,0) 5, space (3,1) 6, а (0,0) 2, space 6; the repeated а is dearer"},
};

TEST_F(CostTest, HandCountedScanStepsOnTheShippedGrid) {
  for (PressPrice::Way way : {PressPrice::Way::ScanTwo, PressPrice::Way::ScanOne})
    for (const HandCase& c : kScanCases) {
      SCOPED_TRACE(std::string(c.why) + (way == PressPrice::Way::ScanOne ? " (one switch)" : " (two switches)"));
      KeyboardGraph k = Keyboard(TwoLayouts(c.keys));
      Dictionary(c.dictionary);
      Measured m = Measure(k, c.text, PressPrice{way});
      EXPECT_EQ(m.letters, c.letters);
      EXPECT_EQ(m.withList, c.withList);
      EXPECT_EQ(m.fromList, c.fromList);
    }
}

// Counted by hand with the predicting cursor on the same grid: the first press starts on а, every later
// one where the last press that typed left the cursor.
const HandCase kPredictCases[] = {
    {kExampleKeys, "аб\n", "аб ", 3, 3, 0, "а: Enter; the cursor waits on б: Enter; аб cannot go on: on the space, Enter"},
    {kExampleKeys, "ав 5\nаб 1\n", "аб ", 4, 4, 0, "а: Enter; it waits on в: Left Enter for б; then on the space: Enter"},
    {kExampleKeys, "мама\n", "мама мама ", 13, 13, 0,
     "м: Down Right Right Enter; а, м, а, space: Enter each; after the space it waits on м: five Enters"},
    {kExampleKeys, "да\n", "Да ", 18, 18, 0,
     "Прописные: Up Right Right Enter; Д: Right×4 Enter; the capitals' cursor waits on А; Строчные from there: "
     "Up Right Right Enter; а from Строчные: Down Left Left Enter; then on the space: Enter"},
    {kExampleKeys, "", "аб ", 5, 5, 0, "an empty dictionary guesses nothing: the cursor stays, as without"},
};

TEST_F(CostTest, HandCountedCostsWithThePredictingCursor) {
  PressPrice predicting;
  predicting.predictCursor = true;
  for (const HandCase& c : kPredictCases) {
    SCOPED_TRACE(c.why);
    KeyboardGraph k = Keyboard(TwoLayouts(c.keys));
    Dictionary(c.dictionary);
    Measured m = Measure(k, c.text, predicting);
    EXPECT_EQ(m.letters, c.letters);
    EXPECT_EQ(m.withList, c.withList);
    EXPECT_EQ(m.fromList, c.fromList);
  }
}

// Every shipped layouts file is read whole by the program's own reader, its capitals under its small
// letters, and with the predicting cursor the set searched for it types a phrase in fewer presses than
// the fast set's layout does.
TEST_F(CostTest, ShippedLayoutsReadWholeAndThePredictingSetPays) {
  const std::string data = std::string(FIVEKEYS_SOURCE_DIR) + "/data/";
  for (const char* file : {"set.inf", "fast/set.inf", "scan/set.inf", "layouts/fast.inf", "predict/set.inf"}) {
    SCOPED_TRACE(file);
    std::string error;
    KeyboardGraph k = ProbeKeyboard(data + file, error);
    EXPECT_EQ(error, "");
    ASSERT_GE(k.layouts.size(), 2u);
    for (int cell = 0; cell < k.layouts[0].Cells(); ++cell)
      if (k.layouts[0].keys[cell].role == KeyRole::Character) {
        EXPECT_EQ(k.layouts[1].keys[cell].ch, ToUpper(k.layouts[0].keys[cell].ch));
      }
  }
  Dictionary("мама 9\nмыла 5\nраму 3\nрама 2\nмы 4\nпапа 3\nчитал 2\nгазету 2\nа 8\nи 9\nв 7\n");
  PressPrice predicting;
  predicting.predictCursor = true;
  std::string error;
  const std::string phrase = "мама мыла раму а папа читал газету и мы мыли раму ";
  long long predictSet = TypingCost(ProbeKeyboard(data + "predict/set.inf", error), nullptr, predicting).Run(Ansi(phrase), false).presses;
  long long fastSet = TypingCost(ProbeKeyboard(data + "fast/set.inf", error), nullptr, predicting).Run(Ansi(phrase), false).presses;
  EXPECT_LT(predictSet, fastSet);
}

TEST_F(CostTest, GraphReadsTheProgramsKeyboard) {
  KeyboardGraph k = Keyboard(TwoLayouts(kExampleKeys));
  const LayoutGraph& g = k.layouts[0];
  EXPECT_EQ(g.keys[g.wordsKey].caption, "СЛОВА");
  EXPECT_EQ(g.switchKey[1], 35);
  EXPECT_EQ(g.Dist(39, 33), 1) << "Right on the last key, ВЫХОД at (3,6), reaches its row's start";
  EXPECT_EQ(g.Dist(0, 39), 2) << "up from the first key wraps to the last row, left from there onto the last key";
  EXPECT_EQ(g.scanRow[39], 3);
  EXPECT_EQ(g.scanKey[39], 6) << "the exit key, drawn over the row's last cells, is its seventh key";
  EXPECT_EQ(g.scanRow[21] * 100 + g.scanKey[21], 110) << "ф at (1,10)";
}

TEST_F(CostTest, FoldKeepsWordsOfLettersAndInnerHyphens) {
  struct FoldCase {
    const char* text;
    const char* folded;
  };
  const FoldCase kFolds[] = {
      {"Кто-то, где-то -- там!", "кто-то где-то там "},
      {"-то и то-", "то и то "},
      {"Ёлка 2024 года, Windows-версия", "ёлка года версия "},
      {"раз--два", "раз два "},
      {"123 !!!", ""},
  };
  for (const FoldCase& f : kFolds) EXPECT_EQ(Utf8(FoldText(Ansi(f.text))), f.folded) << f.text;
}

// The search scores layouts with a fast count that must agree with the full one, the predicting cursor's
// too (the counts make мама and мыла the likeliest after м, and the word's end likelier than приветствие).
TEST_F(CostTest, FastSearchCountAgreesWithTheFullCount) {
  Dictionary("а 9\nпривет 5\nпри\nприветствие 2\nмама 3\nмыла 3\nраму\nрама 2\nмы\n");
  PressPrice predicting;
  predicting.predictCursor = true;
  AnsiString text = FoldText(Ansi("Мама мыла раму, а мы -- приветствие и привет. Рама! Приветик."));
  WordListIndex list;
  for (const char* keys : {kExampleKeys, "о еаи нтс рвлкмдпуяыьгзбчйхжшюцщэфъё-о а", "ъ-ёабвгдежзийклмнопрстуфхцчшщыьэюя "})
    for (int cols : {5, 11}) {
      KeyboardGraph k = Keyboard(TwoLayouts(keys, cols));
      for (bool useList : {false, true})
        for (PressPrice price : {PressPrice{}, PressPrice{PressPrice::Way::ScanTwo}, predicting}) {
          SCOPED_TRACE(std::string(keys) + " / " + std::to_string(cols) + (useList ? " with the list" : "") +
                       (price.Scans() ? ", scanning" : "") + (price.predictCursor ? ", predicting" : ""));
          long long full = TypingCost(k, useList ? &list : nullptr, price).Run(text, false).presses;
          FoldedCost fast(text, list, price);
          EXPECT_EQ(fast.Presses(k.layouts[0], useList), full);
        }
    }
}

// ---- The dictionary chosen for typing ----

// A pool with more than a listing's worth of words under one prefix, words that are prefixes of others,
// ё beside е and a hyphenated word.
std::vector<AnsiString> TestPool() {
  std::vector<AnsiString> pool;
  for (const char* w : {"по", "пол", "поле", "полем", "полемика", "поля", "пора", "порой", "ёж", "еж", "ежи", "ежиха",
                        "кто", "кто-то", "кто-нибудь", "мама", "мамы"})
    pool.push_back(Ansi(w));
  // 6 × 6 × 4 words "по" + three letters: more than a listing holds, so "пол…" is listed under "по" no more.
  const char* const letters[] = {"а", "б", "в", "г", "д", "е"};
  for (const char* a : letters)
    for (const char* b : letters)
      for (int c = 0; c < 4; ++c) pool.push_back(Ansi(std::string("по") + a + b + letters[c]));
  return pool;
}

const char* const kPoolRuns[] = {"полемика", "полем", "поле", "по", "порой", "ежиха", "ёж", "кто-то", "кто-нибудь", "мамы",
                                 "поааа", "поабвг", "поедв", "поеега"};

// The search lists a dictionary's words from its pool; the program's own listing decides what is right.
TEST_F(CostTest, PoolListingAgreesWithTheProgramsList) {
  TPoolListing pool(TestPool());
  std::mt19937 random(5);
  for (int round = 0; round < 6; ++round) {
    // Round 0 holds every word; later rounds a random part, so that ranks and the limit of 100 move.
    std::string dictionary;
    for (std::size_t id = 0; id < pool.Size(); ++id) {
      pool.Set(id, round == 0 || random() % 3 != 0);
      if (pool.Holds(id)) dictionary += Utf8(pool.Word(id)) + "\n";
    }
    Dictionary(dictionary);
    WordListIndex list;
    for (const char* run : kPoolRuns) {
      SCOPED_TRACE(std::string(run) + ", round " + std::to_string(round));
      const WordListIndex::Options& want = list.For(Ansi(run));
      const WordListIndex::Options got = pool.OptionsFor(Ansi(run));
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << "prefix length " << i;
        for (std::size_t k = 0; k < want[i].size(); ++k) {
          EXPECT_EQ(got[i][k].length, want[i][k].length);
          EXPECT_EQ(got[i][k].item, want[i][k].item);
          EXPECT_EQ(got[i][k].asListed, want[i][k].asListed);
          EXPECT_EQ(got[i][k].upper, want[i][k].upper);
        }
      }
    }
    EXPECT_EQ(pool.TrieNodes(), NodeCount - 1) << "round " << round;  // NodeCount is the next id
  }
}

// Adding or removing a word must name every prefix under which some run's options change; the search
// solves again only the words below those prefixes.
TEST_F(CostTest, PoolChangeNamesEveryPrefixItAffects) {
  TPoolListing pool(TestPool());
  for (std::size_t id = 0; id < pool.Size(); ++id) pool.Set(id, id % 4 != 1);
  for (std::size_t id = 0; id < pool.Size(); ++id) {
    std::vector<std::string> prefixes;
    pool.ChangedPrefixes(id, [&](const std::string& p) { prefixes.push_back(p); });
    std::vector<WordListIndex::Options> before;
    for (const char* run : kPoolRuns) before.push_back(pool.OptionsFor(Ansi(run)));
    pool.Set(id, !pool.Holds(id));
    for (std::size_t r = 0; r < std::size(kPoolRuns); ++r) {
      const WordListIndex::Options after = pool.OptionsFor(Ansi(kPoolRuns[r]));
      bool same = after.size() == before[r].size();
      for (std::size_t i = 0; same && i < after.size(); ++i) {
        same = after[i].size() == before[r][i].size();
        for (std::size_t k = 0; same && k < after[i].size(); ++k)
          same = after[i][k].item == before[r][i][k].item && after[i][k].length == before[r][i][k].length;
      }
      if (same) continue;
      const std::string key = TPoolListing::Key(Ansi(kPoolRuns[r]));
      bool named = false;
      for (const std::string& p : prefixes) named |= key.compare(0, p.size(), p) == 0 && key.size() > p.size();
      EXPECT_TRUE(named) << Utf8(pool.Word(id)) << " changes the options of " << kPoolRuns[r];
    }
    pool.Set(id, !pool.Holds(id));
  }
}

// A short search: it keeps words that save presses, writes a dictionary of candidates only and a layouts
// file, both of which the program loads, and the text costs fewer presses with that dictionary.
TEST_F(CostTest, ChosenDictionaryLowersTheCostAndLoads) {
  // Frequent long words, and many rare ones that share no first letter with them: the search counts a
  // change to those through its shortcut, not over the whole text.
  std::string text, candidateWords = "достопримечательность\nдостопримечательности\nперпендикулярно\n"
                                     "электрификация\nМосква\nмама\nзамок\n";
  const char* const syllables[] = {"ба", "ве", "го", "ду", "жи", "зо"};
  const char* const firsts[] = {"хро", "цро", "шро", "щро", "фро", "юро"};
  for (int line = 0; line < 240; ++line) {
    const std::string rare = std::string(firsts[line % 6]) + syllables[line / 6 % 6] + syllables[line / 36 % 6] +
                             syllables[line % 5];
    text += rare + (line % 3 ? " достопримечательность перпендикулярно мама\n" : " электрификация достопримечательности мыла\n");
    candidateWords += rare + "\n";
  }
  std::string textPath = dir.Write("text.txt", text);
  std::string candidates = dir.Write("candidates.txt", candidateWords);
  std::string layouts = (dir.Path() / "found.inf").string(), words = (dir.Path() / "words.txt").string();
  std::ostringstream sink, progress;
  // Three spaces: the text's count runs over three ways through each word.
  std::string start = dir.Write("start.inf", TwoLayouts("о еаи нтс рвлкмдпуяыьгзбчйхжшюцщэфъё-о а", 7));
  ASSERT_EQ(RunCostCommand({"--choose", "--seconds", "2", "--rounds", "1", "--threads", "1", "--min-count", "1000",
                            "--every", "3", "--start", start, "--out", layouts, "--words", words, candidates, textPath},
                           sink, progress),
            0)
      << progress.str();
  EXPECT_NE(progress.str().find("chosen by validation"), std::string::npos) << progress.str();

  const std::string chosen = Utf8(ReadWholeFile(words));
  EXPECT_NE(chosen.find("достопримечательность\n"), std::string::npos) << chosen;
  EXPECT_EQ(chosen.find("Москва"), std::string::npos) << "only lower-case forms are candidates";
  EXPECT_EQ(chosen.find("замок"), std::string::npos) << "a word the text never uses saves nothing";
  EXPECT_NE(chosen.find("ро"), std::string::npos) << "long rare words save presses too";

  KeyboardGraph k = Keyboard(ReadWholeFile(layouts));
  ASSERT_EQ(k.layouts.size(), 2u);
  AnsiString folded = FoldText(Ansi(text));
  Dictionary("");
  WordListIndex none;
  const long long without = TypingCost(k, &none).Run(folded, false).presses;
  ClearDictionary();
  LoadDictionary(words.c_str());
  EXPECT_EQ(DictionaryLinesLeftOut, 0);
  EXPECT_GT(WordCount, 0);
  WordListIndex list;
  EXPECT_LT(TypingCost(k, &list).Run(folded, false).presses, without);
}

// ---- The command and bad input ----

struct BadCase {
  std::vector<std::string> args;  // "@name" is a file of the fixture's folder
  int exitCode;
  const char* mentions;
  const char* why;
};

TEST_F(CostTest, BadInputIsAClearMessageAndAnExitCode) {
  dir.Write("good.inf", TwoLayouts(kExampleKeys));
  dir.Write("cols0.inf", "1\nx\n0\nабв\n");
  dir.Write("cut.inf", "2\nСтрочные\n");
  dir.Write("dict.txt", Ansi("мама\n"));
  dir.Write("text.txt", "мама мыла раму\n");
  dir.Write("empty.txt", "");
  dir.Write("noletters.txt", "123 !!! abc\n");
  dir.Write("broken.txt", "ма\xff\xfe\n");
  std::string fifty;
  for (int line = 0; line < 50; ++line) fifty += "мама мыла раму\n";
  dir.Write("fifty.txt", fifty);  // with --every 2, lines 41..50 are the validation part
  std::filesystem::create_directory(dir.Path() / "sub");
  const BadCase kBad[] = {
      {{"@missing.inf", "@dict.txt", "@text.txt"}, 1, "missing.inf", "a missing layouts file"},
      {{"@cols0.inf", "@dict.txt", "@text.txt"}, 1, "cols0.inf", "a column count below 1"},
      {{"@cut.inf", "@dict.txt", "@text.txt"}, 1, "cut.inf", "a file cut short"},
      {{"@good.inf", "@missing.txt", "@text.txt"}, 1, "missing.txt", "a missing dictionary"},
      {{"@good.inf", "@dict.txt", "@missing2.txt"}, 1, "missing2.txt", "a missing text"},
      {{"@good.inf", "@dict.txt", "@sub"}, 1, "sub", "a folder for the text"},
      {{"@good.inf", "@sub", "@text.txt"}, 1, "sub", "a folder for the dictionary"},
      {{"@good.inf", "@dict.txt", "@empty.txt"}, 1, "empty.txt", "an empty text"},
      {{"@good.inf", "@dict.txt", "@noletters.txt"}, 1, "noletters.txt", "a text with no letters"},
      {{"--fold", "@good.inf", "@dict.txt", "@noletters.txt"}, 1, "noletters.txt", "folding leaves nothing"},
      {{"@good.inf", "@dict.txt", "@broken.txt"}, 1, "--cp1251", "not UTF-8"},
      {{"@good.inf", "@dict.txt"}, 2, "usage", "too few files"},
      {{"--frobnicate", "@good.inf", "@dict.txt", "@text.txt"}, 2, "--frobnicate", "an unknown option"},
      {{"--top", "many", "@good.inf", "@dict.txt", "@text.txt"}, 2, "many", "a number that is not one"},
      {{"--top"}, 2, "--top", "an option without its value"},
      {{"--scan=three", "@good.inf", "@dict.txt", "@text.txt"}, 2, "three", "a way of scanning there is not"},
      {{"--optimize", "--with", "@good.inf", "@dict.txt", "@text.txt"}, 1, "good.inf", "--with a file of two layouts"},
      {{"--choose", "--words", "@w.txt", "@dict.txt", "@text.txt"}, 2, "--out", "a choice with nowhere to write the layouts"},
      {{"--choose", "--every", "2", "--out", "@o.inf", "--words", "@w.txt", "@noletters.txt", "@fifty.txt"}, 1, "noletters.txt",
       "candidates without one lower-case Russian word"},
      {{"--choose", "--out", "@o.inf", "--words", "@w.txt", "@dict.txt", "@text.txt"}, 1, "validation",
       "a text too short to keep a validation part apart"},
  };
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? (dir.Path() / a.substr(1)).string() : a);
    std::ostringstream out, err;
    try {
      RunCostCommand(args, out, err);
      ADD_FAILURE() << "no error";
    } catch (const CostError& e) {
      EXPECT_EQ(e.exitCode, c.exitCode);
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST_F(CostTest, JsonAndPictureCarryTheFigures) {
  std::string layouts = dir.Write("good.inf", TwoLayouts(kExampleKeys));
  std::string dict = dir.Write("dict.txt", Ansi("привет\n"));
  std::string text = dir.Write("text.txt", "привет ");
  std::string svg = (dir.Path() / "heat.svg").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunCostCommand({"--json", "--svg", svg, layouts, dict, text}, out, err), 0);
  EXPECT_NE(out.str().find("\"withList\": {\"presses\": 14, \"kspc\": 2.0000, \"wordsFromList\": 1"), std::string::npos)
      << out.str();
  std::string picture = ReadWholeFile(svg);
  EXPECT_NE(picture.find("<svg"), std::string::npos);
  EXPECT_NE(picture.find(">СЛОВА<"), std::string::npos);
}
// The search writes a layouts file the program reads: a lower-case layout and the same keys in capitals.
TEST_F(CostTest, SearchWritesAUsableLayoutsFile) {
  std::string dict = dir.Write("dict.txt", Ansi("мама\n"));
  std::string text = dir.Write("text.txt", "Мама мыла раму.");
  std::string out = (dir.Path() / "found.inf").string();
  std::ostringstream sink, progress;
  ASSERT_EQ(RunCostCommand({"--optimize", "--minutes", "0", "--threads", "1", "--out", out, dict, text}, sink, progress), 0);
  EXPECT_NE(progress.str().find("layouts tried"), std::string::npos);
  KeyboardGraph k = Keyboard(ReadWholeFile(out));
  ASSERT_EQ(k.layouts.size(), 2u);
  for (int cell = 0; cell < k.layouts[0].Cells(); ++cell) {
    const KeyInfo& lower = k.layouts[0].keys[cell];
    if (lower.role != KeyRole::Character) continue;
    EXPECT_EQ(k.layouts[1].keys[cell].ch, ToUpper(lower.ch));
    EXPECT_TRUE(lower.ch == ' ' || lower.ch == '-' || ToLower(lower.ch) == lower.ch);
  }
}
}  // namespace
