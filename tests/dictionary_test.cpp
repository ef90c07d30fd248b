// Tests of the dictionary room: the letter tables, the trie and its loading, the completion listing,
// and what happens at the pools' and the line buffer's limits. Fixture files go to a fresh temporary
// folder; text is written here in UTF-8 and turned into code page 1251 by the C library's converter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Alphabet.h"
#include "Ansi.h"
#include "Completion.h"
#include "DictionaryLoad.h"
#include "TempDir.h"
#include "Trie.h"
#include "TrieCheck.h"
#include "TrieImage.h"

namespace {

// Space-separated words, as one expects a list to read.
std::vector<std::string> Words(std::string_view utf8) {
  std::istringstream in{std::string(utf8)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Repeat(std::string_view utf8Letter, std::size_t n) {
  std::string letter = Ansi(utf8Letter);
  std::string s;
  s.reserve(letter.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += letter;
  return s;
}

// The node at the end of a CP1251 path from the root, or none.
const TrieNode* Find(std::string_view word) {
  const TrieNode* node = Root;
  for (char c : word) {
    if (!node) return nullptr;
    node = FindChild(node->id, LetterIndex(static_cast<unsigned char>(c)));
  }
  return node;
}

class DictionaryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildAlphabet(); }

  void SetUp() override { ClearDictionary(); }
  void TearDown() override { ClearDictionary(); }

  // Loads a dictionary whose bytes are given as they stand in the file.
  void LoadBytes(const std::string& bytes) { LoadDictionary(dir_.Write("dictionary.txt", bytes).c_str()); }

  void Load(std::string_view utf8) { LoadBytes(Ansi(utf8)); }

  // The list for a prefix, in UTF-8. The list starts with an item of its own, which must go.
  std::vector<std::string> List(std::string_view utf8Prefix) {
    TStringList list;
    list.Add("stale");
    ShowCompletions(Ansi(utf8Prefix), &list);
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(Utf8(list[i]));
    return items;
  }

  TempDir dir_;
};

// ---- Alphabet ----------------------------------------------------------------------------------

TEST_F(DictionaryTest, AlphabetIsTheCyrillicOfCodePage1251) {
  std::string expected = Ansi("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kAlphabetLength));
  for (int i = 0; i < kAlphabetLength; ++i)
    EXPECT_EQ(Alphabet[i], static_cast<unsigned char>(expected[static_cast<std::size_t>(i)])) << "position " << i;
}

struct ByteCase {
  unsigned char byte;
  int index;
  unsigned char lower, upper;
  const char* why;
};

const ByteCase kBytes[] = {
    {0xE0, 0, 0xE0, 0xC0, "а is the first letter"},
    {0xC0, 0, 0xE0, 0xC0, "А shares the index of а; ToUpper of А is А"},
    {0xE5, 5, 0xE5, 0xC5, "е"},
    {0xB8, 6, 0xB8, 0xA8, "ё stands right after е, away from the block of the other letters"},
    {0xA8, 6, 0xB8, 0xA8, "Ё lowers to ё"},
    {0xE6, 7, 0xE6, 0xC6, "ж comes after ё"},
    {0xFF, 32, 0xFF, 0xDF, "я is byte FF: looked up as 255, never as -1"},
    {0xDF, 32, 0xFF, 0xDF, "Я"},
    {0x2D, 33, 0x2D, 0x2D, "the hyphen is a letter without case"},
    {0x00, -1, 0x00, 0x00, "the zero byte"},
    {' ', -1, ' ', ' ', "space"},
    {'7', -1, '7', '7', "digit"},
    {'a', -1, 'a', 'a', "Latin letters have no index and no case here"},
    {'Z', -1, 'Z', 'Z', "Latin upper case"},
    {'\r', -1, '\r', '\r', "CR"},
    {'\n', -1, '\n', '\n', "LF"},
    {0xB7, -1, 0xB7, 0xB7, "the byte before ё"},
    {0xB9, -1, 0xB9, 0xB9, "the byte after ё"},
    {0x80, -1, 0x80, 0x80, "a byte of the upper half outside the alphabet"},
};

TEST_F(DictionaryTest, ByteLookups) {
  for (const ByteCase& c : kBytes) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(LetterIndex(c.byte), c.index);
    EXPECT_EQ(IsLetter(c.byte), c.index != -1);
    EXPECT_EQ(ToLower(c.byte), c.lower);
    EXPECT_EQ(ToUpper(c.byte), c.upper);
  }
}

TEST_F(DictionaryTest, TablesAreWholeAndConsistent) {
  int letters = 0;
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    if (!IsLetter(c)) continue;
    ++letters;
    EXPECT_EQ(IndexLetter(static_cast<unsigned char>(LetterIndex(c))), ToLower(c)) << "byte " << b;
  }
  EXPECT_EQ(letters, 67) << "33 letters in two cases and the hyphen";
  for (int i = 0; i < kLetterIndexCount; ++i)
    EXPECT_EQ(LetterIndex(IndexLetter(static_cast<unsigned char>(i))), i) << "index " << i;
  EXPECT_EQ(IndexLetter(34), 255);
  EXPECT_EQ(IndexLetter(255), 255);
  for (int i = 256; i < kTableLength; ++i) {
    EXPECT_EQ(LetterIndexTable[i], -1) << "entry " << i;
    EXPECT_EQ(IndexLetterTable[i], 255) << "entry " << i;
  }
}

TEST_F(DictionaryTest, BuildingTheAlphabetAgainChangesNothing) {
  std::vector<std::int32_t> indices(LetterIndexTable, LetterIndexTable + kTableLength);
  std::vector<std::uint8_t> letters(IndexLetterTable, IndexLetterTable + kTableLength);
  BuildAlphabet();
  EXPECT_EQ(indices, std::vector<std::int32_t>(LetterIndexTable, LetterIndexTable + kTableLength));
  EXPECT_EQ(letters, std::vector<std::uint8_t>(IndexLetterTable, IndexLetterTable + kTableLength));
}

// ---- Trie and loading --------------------------------------------------------------------------

struct LoadCase {
  const char* file;  // UTF-8, turned into CP1251
  int nodeCount, wordCount;
  const char* why;
};

const LoadCase kLoads[] = {
    {"", 2, 0, "an empty file leaves the root alone"},
    {"да", 4, 1, "root, д, а"},
    {"по\nпол", 5, 2, "two words on one path"},
    {"пол\nпо", 5, 2, "a shorter word along an existing path adds no node"},
    {"да\nда\nДа\nДА", 4, 1, "repeats and case variants are one word"},
    {"ёж\nеж", 6, 2, "ё is a letter of its own"},
    {"кто-то", 8, 1, "the hyphen is one letter of the word"},
    {"-то", 5, 1, "a word may begin with a hyphen"},
    {"МосКВА 1980", 8, 1, "the word ends at the space"},
    {" да\n1да\nzда\n.да\n\tда", 2, 0, "a line that begins with a non-letter yields nothing"},
    {"да\r\nнет\r\n", 7, 2, "CR before LF is dropped"},
    {"д\rа", 4, 1, "a CR is dropped wherever it stands"},
    {"\n\n\nда\n\n", 4, 1, "empty lines are skipped and reading goes on"},
    {"да\nнет\x1A\nмир", 7, 2, "the byte 1A ends the data"},
    {"да1нет\nдаnet", 4, 1, "a digit or a Latin letter ends the word"},
};

TEST_F(DictionaryTest, CountsAfterLoading) {
  for (const LoadCase& c : kLoads) {
    SCOPED_TRACE(c.why);
    ClearDictionary();
    Load(c.file);
    EXPECT_EQ(NodeCount, c.nodeCount);
    EXPECT_EQ(WordCount, c.wordCount);
    EXPECT_EQ(DictionaryLinesLeftOut, 0);
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->id, 1);
    EXPECT_EQ(Root->isWord, 0);
  }
}

// A word's count and the sums above it: what a counted line gives, and what an old file without counts
// or a count that cannot be one gives (one each, as every word is used at least once).
struct CountCase {
  const char* file;     // UTF-8, turned into CP1251
  const char* word;     // UTF-8, whose count is looked at
  std::uint32_t count;  // of the word, and the root's sum with it
  const char* why;
};

const CountCase kCounts[] = {
    {"мама 1234", "мама", 1234, "a count after a space"},
    {"мама\t7", "мама", 7, "after a tab"},
    {"мама \t 42  и ещё", "мама", 42, "spaces and tabs around it; what follows is ignored"},
    {"мама", "мама", 1, "a line without a count counts one"},
    {"мама 3\nмама 4\nмама", "мама", 8, "a word on several lines adds them up"},
    {"мама 3\nМама 2", "мама", 5, "case variants are one word"},
    {"мама 0", "мама", 1, "a word of the dictionary counts at least one"},
    {"мама 4294967295", "мама", kMaxWordCount, "the largest count"},
    {"мама 4294967296", "мама", kMaxWordCount, "one past it is the largest, never a wrap"},
    {"мама 184467440737095516170", "мама", kMaxWordCount, "past 64 bits too"},
    {"мама 4294967290\nмама 9", "мама", kMaxWordCount, "repeats that add up past it stay there"},
    {"мама 12x", "мама", 1, "digits run into a letter: no count"},
    {"мама -5", "мама", 1, "a sign: no count"},
    {"мама 1e3", "мама", 1, "no exponent"},
    {"мама12", "мама", 1, "a digit right after the word: no space, no count"},
};

TEST_F(DictionaryTest, CountedLines) {
  for (const CountCase& c : kCounts) {
    SCOPED_TRACE(c.why);
    ClearDictionary();
    Load(c.file);
    const TrieNode* word = Find(Ansi(c.word));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->isWord, 1);
    EXPECT_EQ(CountPool[word->id], c.count);
    MakeSums();
    EXPECT_EQ(SumPool[Root->id], c.count);
    EXPECT_EQ(CountPool[Root->id], 0u);
    EXPECT_EQ(CountPool[Find(Ansi("мам"))->id], 0u) << "no count where no word ends";
  }
}

TEST_F(DictionaryTest, EveryNodeSumsTheWordsBelowIt) {
  Load("мама 5\nмасло 3\nмы 2\nмыло 4\nрама");
  EXPECT_EQ(SumPool[Root->id], 0u) << "only a prediction makes them";
  MakeSums();
  struct {
    const char* prefix;
    std::uint64_t sum;
  } sums[] = {{"", 15}, {"м", 14}, {"ма", 8}, {"мас", 3}, {"мы", 6}, {"мыл", 4}, {"р", 1}};
  for (const auto& c : sums) EXPECT_EQ(SumPool[Find(Ansi(c.prefix))->id], c.sum) << c.prefix;
  ASSERT_TRUE(AddWord(Ansi("мыльный").c_str(), 6));
  ASSERT_TRUE(AddWord(Ansi("мама").c_str(), kMaxWordCount));
  EXPECT_EQ(SumPool[Find(Ansi("мыл"))->id], 10u) << "a word added later adds to the sums above it";
  std::vector<std::uint64_t> kept(SumPool, SumPool + NodeCount);
  std::fill(SumPool, SumPool + NodeCount, 0);
  RebuildSums(NodeCount);
  EXPECT_EQ(std::vector<std::uint64_t>(SumPool, SumPool + NodeCount), kept) << "as made from the counts";
}

TEST_F(DictionaryTest, AMissingFileReadsAsEmpty) {
  LoadDictionary((dir_.Path() / "no such file.txt").string().c_str());
  EXPECT_EQ(NodeCount, 2);
  EXPECT_EQ(WordCount, 0);
  EXPECT_TRUE(List("").empty());
}

struct WordCase {
  const char* file;
  const char* word;  // the stored path, lower case
  bool isWord;
  int capital;
  const char* why;
};

const WordCase kWords[] = {
    {"мир\nМир", "мир", true, 1, "the last entry of a word decides its case"},
    {"Мир\nмир", "мир", true, 0, "the last entry of a word decides its case, the other way"},
    {"МосКВА 1980", "москва", true, 1, "only the first letter's case is kept"},
    {"-то", "-то", true, 1, "a hyphen has no case, so it counts as a capital"},
    {"кто-то", "кто-то", true, 0, "the hyphen inside a word is a plain letter"},
    {"кто-то", "кто", false, 0, "a path on the way to a word is no word"},
    {"пол", "по", false, 0, "a prefix of a word is no word of its own"},
    {"ёж", "еж", false, 0, "ё and е lead to different nodes"},
};

TEST_F(DictionaryTest, WordEndsAndCase) {
  for (const WordCase& c : kWords) {
    SCOPED_TRACE(c.why);
    ClearDictionary();
    Load(c.file);
    const TrieNode* node = Find(Ansi(c.word));
    if (!c.isWord && !node) continue;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->isWord, c.isWord ? 1 : 0);
    if (c.isWord) {
      EXPECT_EQ(node->capital, c.capital);
    }
  }
}

TEST_F(DictionaryTest, KeysAndIdsFollowTheirFormula) {
  Load("да");
  EXPECT_EQ(ChildKey(0, 0), 150) << "the root's own key";
  EXPECT_EQ(ChildKey(1, 33), 483);
  EXPECT_EQ(ChildKey(kNodeCapacity - 1, 33), 299999883) << "the largest key stays far below 2^31";
  const TrieNode* d = FindChild(Root->id, LetterIndex(0xE4));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->id, 2);
  EXPECT_EQ(d, &NodePool[2]);
  EXPECT_EQ(&NodePool[LinkPool[2].node], d);
  EXPECT_EQ(LinkPool[2].key, ChildKey(1, 4));
  EXPECT_EQ(FindChild(Root->id, LetterIndex(0xE5)), nullptr);
}

TEST_F(DictionaryTest, ClearingForgetsEveryEdge) {
  Load("да\nдом");
  ClearDictionary();
  EXPECT_EQ(Root, nullptr);
  EXPECT_EQ(NodeCount, 1);
  EXPECT_EQ(WordCount, 0);
  Load("нет");
  EXPECT_EQ(NodeCount, 5);
  EXPECT_EQ(Find(Ansi("да")), nullptr) << "no stale link may survive in a bucket";
  EXPECT_EQ(List(""), Words("нет"));
}

// The loader follows the previous words' path instead of walking from the root; it must build exactly
// the trie that entering each word from the root builds: the same nodes, ids, keys, chains and counts,
// and the same words' counts and their sums.
struct TrieSnapshot {
  std::int32_t nodeCount = 0, wordCount = 0;
  std::vector<std::int64_t> cells;  // every field of every used node, link and chain head, in order

  static TrieSnapshot Take() {
    TrieSnapshot t{NodeCount, WordCount, {}};

    for (std::int32_t id = 1; id < NodeCount; ++id) {
      const TrieNode& n = NodePool[id];
      const TrieLink& l = LinkPool[id];
      t.cells.insert(t.cells.end(), {n.letter, n.id, n.isWord, n.capital, n.childLow, n.childEnd, l.key, l.next, l.node,
                                     LinkBuckets[l.key % kBucketCount], CountPool[id],
                                     static_cast<std::int64_t>(SumPool[id])});
    }
    return t;
  }
  bool operator==(const TrieSnapshot&) const = default;
};

std::string RandomWords(bool sorted) {
  std::mt19937 random(7);
  const std::string letters = Ansi("абвАБ-");
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    for (int n = 1 + static_cast<int>(random() % 7); n > 0; --n) w += letters[random() % letters.size()];
    words.push_back(w);
  }
  if (sorted) std::sort(words.begin(), words.end());
  std::string file;
  for (const std::string& w : words) file += w + "\n";
  return file;
}

struct PathCase {
  std::string bytes;
  const char* why;
};

TEST_F(DictionaryTest, LoadingBuildsTheTrieAWalkFromTheRootBuilds) {
  const PathCase cases[] = {
      {Ansi("а\nаб\nабв\nабг\nав\nб\nба\n"), "sorted words sharing their first letters"},
      {Ansi("абвг\nаб\nабд\n"), "a prefix of the previous word, then a branch below it"},
      {Ansi("абвг\nаб\nабвгд\n"), "a prefix, then a word longer than the first"},
      {Ansi("ав\nаб\nа\nавг\n"), "back to an older branch of a node that has two"},
      {Ansi("кот\nмир\nкоты\nкит\nкот\n"), "unsorted words and a repeat"},
      {Ansi("Мир\nмирный\nМИРНО\nмир\n"), "the same letters in other cases"},
      {RandomWords(false), "3,000 random words of three letters, cases and the hyphen"},
      {RandomWords(true), "the same, sorted"},
  };
  for (const PathCase& c : cases) {
    LoadBytes(c.bytes);
    TrieSnapshot loaded = TrieSnapshot::Take();
    ClearDictionary();
    Root = AddNode(0, 0);
    std::istringstream lines(c.bytes);
    for (std::string line; std::getline(lines, line);) AddWord(line.c_str());
    Root->isWord = 0;
    EXPECT_TRUE(TrieSnapshot::Take() == loaded) << c.why;
    EXPECT_EQ(NodeCount, loaded.nodeCount) << c.why;
    ClearDictionary();
  }
}

// The window starts the load on a thread while it is built and waits for it where it would load.
TEST_F(DictionaryTest, AnEarlyLoadBuildsWhatALoadInPlaceBuilds) {
  std::string first = dir_.Write("first.txt", RandomWords(true));
  std::string second = dir_.Write("second.txt", Ansi("кот\nмир\nкоты\nкит\n"));
  struct Case {
    const char* early;  // the file loaded early; then LoadDictionary(`then`)
    const char* then;
    const char* why;
  } cases[] = {
      {first.c_str(), first.c_str(), "the same file: waited for, not loaded twice"},
      {first.c_str(), second.c_str(), "another file: loaded after the early one"},
  };
  for (const Case& c : cases) {
    LoadDictionary(c.early);
    if (std::string(c.then) != c.early) LoadDictionary(c.then);
    TrieSnapshot inPlace = TrieSnapshot::Take();
    ClearDictionary();

    StartLoadingDictionary(c.early);
    LoadDictionary(c.then);
    EXPECT_TRUE(TrieSnapshot::Take() == inPlace) << c.why;
    ClearDictionary();
  }
  StartLoadingDictionary(first.c_str());
  ClearDictionary();  // waits for the load before it clears
  EXPECT_EQ(NodeCount, 1);
  EXPECT_EQ(Root, nullptr);
}

// ---- The trie's image --------------------------------------------------------------------------

class TrieImageTest : public DictionaryTest {
 protected:
  // A file is left alone this long before its image may be written; the tests wait that long after
  // writing one, so that its times tell it from any later state.
  static constexpr auto kSettle = std::chrono::milliseconds(50);
  void SetUp() override {
    DictionaryTest::SetUp();
    saved_ = TrieImageSettleTime;
    TrieImageSettleTime = std::chrono::nanoseconds(kSettle).count();
  }
  void TearDown() override {
    DictionaryTest::TearDown();
    TrieImageSettleTime = saved_;
  }

  std::string WriteSettled(const std::string& bytes) {
    std::string path = dir_.Write("dictionary.txt", bytes);
    std::this_thread::sleep_for(kSettle * 2);
    return path;
  }

  // Loads the file as the program's start does; whether the pools came from its image.
  bool StartLoading(const std::string& path) {
    StartLoadingDictionary(path.c_str(), images_);
    LoadDictionary(path.c_str());
    return DictionaryFromImage();
  }

  std::string images_ = (dir_.Path() / "cache" / "fivekeys").string();  // made by the first image
  std::int64_t saved_ = 0;
};

TEST_F(TrieImageTest, TheNextStartReadsWhatTheFirstBuilt) {
  std::string path = WriteSettled(RandomWords(false) + Ansi("Мир 77\nкто-то\t5\n\xFF\n"));
  EXPECT_FALSE(StartLoading(path));
  TrieSnapshot built = TrieSnapshot::Take();
  std::vector<std::string> listed = List("а");
  ClearDictionary();  // and waits for the image to be written
  ASSERT_TRUE(std::filesystem::exists(TrieImagePath(images_, path)));

  EXPECT_TRUE(StartLoading(path));
  EXPECT_TRUE(TrieSnapshot::Take() == built);
  EXPECT_EQ(List("а"), listed);
  EXPECT_EQ(List("м"), Words("Мир"));
  EXPECT_EQ(List("кто"), Words("кто-то"));
  LoadDictionary(dir_.Write("more.txt", RandomWords(true)).c_str());  // past the image's pages
  std::int32_t last = NodeCount - 1;
  ASSERT_EQ(NodePool[last].id, last);
  ClearDictionary();
  EXPECT_FALSE(DictionaryFromImage());
  EXPECT_EQ(NodePool[1].id, 0) << "the pools are zero again after an image";
  EXPECT_EQ(NodePool[last].id, 0) << "and so are the nodes added after it";
  Load("дом");
  EXPECT_EQ(NodeCount, 5);
  EXPECT_EQ(List(""), Words("дом"));
}

TEST_F(TrieImageTest, OnlyAnImageOfTheFileAsItIsNowIsUsed) {
  std::string path = WriteSettled(Ansi("мир\n"));
  StartLoading(path);
  ClearDictionary();
  path = WriteSettled(Ansi("дом\n"));  // the same size and file: only its times tell
  EXPECT_FALSE(StartLoading(path));
  EXPECT_EQ(List(""), Words("дом"));
  ClearDictionary();
  EXPECT_TRUE(StartLoading(path));
  EXPECT_EQ(List(""), Words("дом"));
  ClearDictionary();

  // Changed just now: its image would not tell a second change in the same step of the clock.
  path = dir_.Write("dictionary.txt", Ansi("лес\n"));
  EXPECT_FALSE(StartLoading(path));
  ClearDictionary();
  EXPECT_FALSE(StartLoading(path));
  EXPECT_EQ(List(""), Words("лес"));
}

TEST_F(TrieImageTest, ADamagedImageIsBuiltAgain) {
  struct Case {
    void (*damage)(const std::string& image);
    const char* why;
  } cases[] = {
      {[](const std::string& image) { std::filesystem::resize_file(image, std::filesystem::file_size(image) - 1); },
       "cut short"},
      {[](const std::string& image) { std::ofstream(image, std::ios::app) << 'x'; }, "longer than its counts"},
      {[](const std::string& image) { std::ofstream(image, std::ios::trunc); }, "empty"},
      {[](const std::string& image) {
         std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(8);
         f.put('\x7F');
       },
       "of another format"},
  };
  std::string path = WriteSettled(Ansi("мир\nМиры\n"));
  for (const Case& c : cases) {
    StartLoading(path);
    ClearDictionary();
    c.damage(TrieImagePath(images_, path));
    EXPECT_FALSE(StartLoading(path)) << c.why;
    EXPECT_EQ(List(""), Words("мир Миры")) << c.why;
    ClearDictionary();
    EXPECT_TRUE(StartLoading(path)) << c.why << ": written anew";
    ClearDictionary();
  }
  std::filesystem::remove_all(images_);
  dir_.Write("cache/fivekeys", "a file where the folder would be");
  EXPECT_FALSE(StartLoading(path));
  EXPECT_EQ(List(""), Words("мир Миры"));
}

// Damage an attacker or a failing disk can leave where the image is kept. Each falls back to the text,
// building exactly the trie a start without an image builds; an image file of ours that is damaged goes
// at once, and the next image is written in its place.
namespace damage {
// Bytes of the image's pools, after its header: the nodes' entries, then the links', then the counts.
std::uintmax_t PoolsAt(const std::string& image) {
  return std::filesystem::file_size(image) -
         static_cast<std::uintmax_t>(NodeCount) * (2 * sizeof(TrieNode) + sizeof(CountPool[0]));
}

void FlipByte(const std::string& image, std::uintmax_t at) {
  std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(static_cast<std::streamoff>(at));
  char c = 0;
  f.get(c);
  f.seekp(static_cast<std::streamoff>(at));
  f.put(static_cast<char>(c ^ 0x5A));
}

void Replace(const std::string& image, void (*make)(const std::string&)) {
  std::filesystem::remove(image);
  make(image);
}
}  // namespace damage

class DamagedImageTest : public TrieImageTest {
 public:  // for the table's damage, which works on the fixture
  // The trie as a start without an image builds it, and its image written.
  void SetUp() override {
    TrieImageTest::SetUp();
    path_ = WriteSettled(RandomWords(false) + Ansi("Мир\nкто-то\n"));
    LoadDictionary(path_.c_str());
    built_ = TrieSnapshot::Take();
    ClearDictionary();
    ASSERT_FALSE(StartLoading(path_));
    ClearDictionary();  // writes the image
    image_ = TrieImagePath(images_, path_);
    ASSERT_TRUE(StartLoading(path_)) << "a sound image is used";
    nodes_ = NodeCount;
  }

  // Writes the pools, as changed by `craft`, as the file's image with a right checksum, as one who knows
  // the format can; then puts them back as they were, so that clearing them finds the chains it made.
  void Craft(void (*craft)()) {
    std::vector<TrieNode> nodes(NodePool, NodePool + NodeCount);
    std::vector<TrieLink> links(LinkPool, LinkPool + NodeCount);
    std::vector<std::uint32_t> counts(CountPool, CountPool + NodeCount);
    craft();
    std::string error;
    EXPECT_TRUE(WriteTrieImage(image_, IdentityOf(path_), error)) << error;
    std::copy(nodes.begin(), nodes.end(), NodePool);
    std::copy(links.begin(), links.end(), LinkPool);
    std::copy(counts.begin(), counts.end(), CountPool);
  }

  std::string path_, image_;
  TrieSnapshot built_;
  std::int32_t nodes_ = 0;
};

TEST_F(DamagedImageTest, FallsBackToTheTextWithTheWordsOfASoundBuild) {
  enum Kept { Removed, LeftThere };
  struct Case {
    void (*damage)(DamagedImageTest& t);
    Kept kept;
    bool rewritten;  // the next image takes its place
    const char* why;
  } cases[] = {
      {[](DamagedImageTest& t) { std::filesystem::resize_file(t.image_, std::filesystem::file_size(t.image_) - 1); },
       Removed, true, "cut short by one byte"},
      {[](DamagedImageTest& t) { std::filesystem::resize_file(t.image_, damage::PoolsAt(t.image_)); }, Removed, true,
       "only its header left"},
      {[](DamagedImageTest& t) { damage::FlipByte(t.image_, damage::PoolsAt(t.image_) + 12 * 1000 + 8); }, Removed,
       true, "a node's word flag flipped, the header intact"},
      {[](DamagedImageTest& t) {
         damage::FlipByte(t.image_, std::filesystem::file_size(t.image_) - 4 * NodeCount - 12 * 500);
       },
       Removed, true, "a byte of a link flipped, the header intact"},
      {[](DamagedImageTest& t) { damage::FlipByte(t.image_, std::filesystem::file_size(t.image_) - 4 * 300); },
       Removed, true, "a byte of a count flipped, the header intact"},
      {[](DamagedImageTest& t) { damage::FlipByte(t.image_, damage::PoolsAt(t.image_) - 1); }, Removed, true,
       "a wrong checksum"},
      {[](DamagedImageTest& t) {
         t.Craft([] {
           for (std::int32_t i = 2; i < NodeCount; ++i) LinkPool[i].next = i - 1;
         });
       },
       Removed, true, "crafted, checksum right: every link's chain runs through all older links"},
      {[](DamagedImageTest& t) {
         t.Craft([] {  // б under the root made a second edge along а
           TrieNode* a = FindChild(1, 0);
           TrieNode* b = FindChild(1, 1);
           ASSERT_TRUE(a && b);
           LinkPool[b->id].key = LinkPool[a->id].key;
           b->letter = 0;
         });
       },
       Removed, true, "crafted, checksum right: two edges with the same parent and letter"},
      {[](DamagedImageTest& t) {
         t.Craft([] {
           NodePool[NodeCount - 1].childLow = 0;
           NodePool[NodeCount - 1].childEnd = 1;
         });
       },
       Removed, true, "crafted, checksum right: a leaf's span of child letters holds a letter it has no child on"},
      {[](DamagedImageTest& t) { t.Craft([] { NodePool[7].isWord = 2; }); }, Removed, true,
       "crafted, checksum right: a word flag neither 0 nor 1"},
      {[](DamagedImageTest& t) { t.Craft([] { CountPool[Find(Ansi("мир"))->id] = 0; }); }, Removed, true,
       "crafted, checksum right: a word that counts nothing"},
      {[](DamagedImageTest& t) { t.Craft([] { CountPool[Find(Ansi("кт"))->id] = 9; }); }, Removed, true,
       "crafted, checksum right: a count where no word ends"},
#ifndef _WIN32  // no named pipe lives among a Windows folder's files
      {[](DamagedImageTest& t) {
         damage::Replace(t.image_, [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); });
       },
       LeftThere, false, "a FIFO, which nobody writes to: not waited on, and never renamed over"},
#endif
      {[](DamagedImageTest& t) {
         damage::Replace(t.image_, [](const std::string& at) { std::filesystem::create_directory(at); });
       },
       LeftThere, false, "a folder: not used, and not removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    c.damage(*this);
    ClearDictionary();
    EXPECT_FALSE(StartLoading(path_));
    EXPECT_TRUE(TrieSnapshot::Take() == built_);
    EXPECT_EQ(List("мир"), Words("Мир"));
    EXPECT_EQ(std::filesystem::exists(image_), c.kept == LeftThere);
    ClearDictionary();  // writes the next image
    EXPECT_EQ(StartLoading(path_), c.rewritten);
    if (!c.rewritten) std::filesystem::remove(image_);
    ClearDictionary();
    ASSERT_TRUE(StartLoading(path_) || (ClearDictionary(), StartLoading(path_))) << "sound again for the next case";
    ASSERT_EQ(NodeCount, nodes_);
  }
}

// The check works on the pools in place: what it refuses, at whatever step, it leaves as it was read,
// with no chain head set; what it takes, it takes with the chain heads a build makes.
TEST_F(DictionaryTest, TheLinkCheckLeavesRefusedPoolsAsReadAndMakesTheHeadsOfSoundOnes) {
  struct Case {
    void (*damage)();
    std::int32_t wordsOff;  // how far the word count the check is given is from the real one
    const char* why;
  } cases[] = {
      {[] {}, 1, "sound, but the word count one more: refused at the very end"},
      {[] { LinkPool[NodeCount / 2].node = 1; }, 0, "a link in the middle to another node: refused half-way"},
      {[] { NodePool[NodeCount - 1].id = 1; }, 0, "the last node's id wrong: refused at the last node"},
      {[] {  // the newest node has no child
         NodePool[NodeCount - 1].childLow = 0;
         NodePool[NodeCount - 1].childEnd = 1;
       },
       0, "a leaf's span of child letters not empty: refused when the spans are compared"},
  };
  auto clearHeads = [] {
    for (std::int32_t id = 1; id < NodeCount; ++id) LinkBuckets[BucketOf(LinkPool[id].key)] = 0;
  };
  Load(RandomWords(false));
  const TrieSnapshot built = TrieSnapshot::Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::int32_t words = WordCount + c.wordsOff;
    c.damage();
    clearHeads();  // as an image holds the pools
    TrieSnapshot asRead = TrieSnapshot::Take();
    EXPECT_FALSE(CheckTrie(NodeCount, words));
    EXPECT_TRUE(TrieSnapshot::Take() == asRead);
    ClearDictionary();
    Load(RandomWords(false));
  }
  clearHeads();
  EXPECT_TRUE(CheckTrie(NodeCount, WordCount));
  EXPECT_TRUE(TrieSnapshot::Take() == built);
}

// Nothing of the file is used once the trie is read: cut short or removed under the program, the
// listing goes on with the words it had.
TEST_F(DamagedImageTest, AnImageCutShortWhileInUseLeavesTheTrieAlone) {
  std::vector<std::string> listed = List("а");
  std::filesystem::resize_file(image_, 100);
  EXPECT_EQ(List("а"), listed);
  EXPECT_EQ(List("кто"), Words("кто-то"));
  EXPECT_TRUE(TrieSnapshot::Take() == built_);
  std::filesystem::remove(image_);
  EXPECT_EQ(List("а"), listed);
}

// Whatever the pools hold, as an image may after damage, a walk of the trie stays inside them and ends.
TEST_F(DictionaryTest, DamagedLinksEndTheWalkInsteadOfLoopingOrLeaving) {
  struct Case {
    void (*damage)();
    const char* prefix;
    const char* why;
  } cases[] = {
      {[] {  // в (node 4) made a child of itself along а
         std::int32_t key = ChildKey(4, 0);
         LinkPool[4] = TrieLink{LinkBuckets[key % kBucketCount], key, 4};
         LinkBuckets[key % kBucketCount] = 4;
         NodePool[4].childLow = 0;
         NodePool[4].childEnd = 1;
       },
       "абв", "a node its own child"},
      {[] {  // a chain that comes back to itself before the key looked for
         std::int32_t key = ChildKey(4, 0);
         LinkBuckets[key % kBucketCount] = 3;
         LinkPool[3].next = 3;
         NodePool[4].childLow = 0;
         NodePool[4].childEnd = 1;
       },
       "абв", "a chain in a circle"},
      {[] { LinkBuckets[ChildKey(1, 0) % kBucketCount] = 5000000; }, "", "a chain head past the pool"},
      {[] { LinkBuckets[ChildKey(1, 0) % kBucketCount] = -7; }, "", "a negative chain head"},
      {[] { LinkPool[2].node = 900000; }, "", "a link to a node past the pool"},
      {[] { NodePool[3].id = 999999; }, "", "a node whose id is not its place"},
      {[] { NodePool[2].childEnd = 255; }, "", "child letters past the alphabet"},
  };
  for (const Case& c : cases) {
    Load("а\nаб\nабв\n");
    c.damage();
    std::vector<std::string> listed = List(c.prefix);
    EXPECT_LE(listed.size(), 3u) << c.why;
    ClearDictionary();
  }
}

// ---- Completion --------------------------------------------------------------------------------

const char* const kSmallDictionary =
    "из\nизба\nиз-за\nмост\nМосква\nмода\nёлка\nёж\nель\nеж\nежи\nМир\nмир\n-то\n-ка\nкто-то\nктоя\nкто";

struct ListCase {
  const char* prefix;
  const char* list;  // space-separated, UTF-8
  const char* why;
};

const ListCase kLists[] = {
    {"", "еж ежи ель ёж ёлка из изба из-за кто ктоя кто-то мир мода Москва мост -ка -то",
     "the whole dictionary: е before ё, the hyphen last"},
    {"из", "из изба из-за", "the prefix's own word first, the hyphen after every letter"},
    {"ИЗ", "из изба из-за", "the case of the prefix does not matter"},
    {"иЗб", "изба", "mixed case walks the same path"},
    {"мо", "мода Москва мост", "a capital comes from the dictionary and does not carry over"},
    {"МИР", "мир", "an upper-case prefix lists the dictionary's case: here the last entry, мир"},
    {"ё", "ёж ёлка", "ё lists no word beginning with е"},
    {"е", "еж ежи ель", "е lists no word beginning with ё"},
    {"кто", "кто ктоя кто-то", "я comes before the hyphen"},
    {"-", "-ка -то", "the hyphen alone lists the words that begin with it"},
    {"из ", "", "a space in the prefix"},
    {"из1", "", "a digit in the prefix"},
    {"izба", "", "a Latin letter in the prefix"},
    {"избам", "", "longer than every matching word"},
    {"ж", "", "no word begins with it"},
};

TEST_F(DictionaryTest, CompletionOrderAndCase) {
  Load(kSmallDictionary);
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(List(c.prefix), Words(c.list)) << "prefix \"" << c.prefix << "\"";
  }
}

// The next character's choices on a small counted dictionary, heaviest first, in UTF-8 (' ': the word's end).
TEST_F(DictionaryTest, NextChoicesWeighTheWordsBelow) {
  Load("мама 5\nмасло 3\nмы 2\nмыло 4\nрама 1\nа 1\nдом 2\nдома 2");
  struct {
    const char* prefix;
    const char* choices;
    const char* why;
  } cases[] = {
      {"", "мдар", "a word's start: only letters, equal weights in the alphabet's order"},
      {"м", "аы", "мама and масло weigh 8, мы and мыло 6"},
      {"мы", "л ", "мыло outweighs the word мы itself"},
      {"мама", " ", "a complete word that cannot go on: its end"},
      {"дом", "а ", "equal weights: the letter before the word's end"},
      {"МА", "мс", "the prefix's case does not matter"},
      {"мх", "", "no word begins so"},
      {"м1", "", "a non-letter"},
  };
  for (const auto& c : cases) {
    NextChoice out[kNextChoiceLimit];
    int n = NextChoices(Ansi(c.prefix), out);
    std::string got;
    for (int i = 0; i < n; ++i) got += static_cast<char>(out[i].ch);
    EXPECT_EQ(Utf8(got), c.choices) << c.why;
  }
  ClearDictionary();
  Load("");
  NextChoice out[kNextChoiceLimit];
  EXPECT_EQ(NextChoices("", out), 0) << "an empty dictionary guesses nothing";
}

TEST_F(DictionaryTest, AnEmptyDictionaryListsNothing) {
  EXPECT_TRUE(List("").empty()) << "before any loading";
  Load("");
  for (const char* prefix : {"", "а", "-"}) EXPECT_TRUE(List(prefix).empty()) << prefix;
}

TEST_F(DictionaryTest, TheWalkEntersOnlyNodesOnListedPaths) {
  Load("да\nдом\nнет");
  EXPECT_EQ(List("д"), Words("да дом"));
  EXPECT_EQ(NodesEntered, 4) << "д, а, о, м";
}

// 150 words "к" + two letters, written in reverse order; the list holds the first 100 in order.
TEST_F(DictionaryTest, TheListStopsAtAHundredWords) {
  std::vector<std::string> sorted;
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 30; ++b)
      sorted.push_back(Ansi("к") + static_cast<char>(IndexLetter(static_cast<unsigned char>(a))) +
                       static_cast<char>(IndexLetter(static_cast<unsigned char>(b))));
  std::string file;
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) file += *it + "\n";
  LoadBytes(file + Ansi("к\n"));

  std::vector<std::string> expected{"к"};
  for (int i = 0; i < kListLimit - 1; ++i) expected.push_back(Utf8(sorted[static_cast<std::size_t>(i)]));
  EXPECT_EQ(List("к"), expected) << "the prefix's own word, then the first 99 below it";
  EXPECT_EQ(ListedCount, kListLimit);
  EXPECT_EQ(NodesEntered, 1 + 4 + 99) << "к, the four second letters used, one leaf per word";

  EXPECT_EQ(List("КА").size(), 30u) << "fewer than a hundred below the prefix: all of them";
}

// ---- Limits ------------------------------------------------------------------------------------

TEST_F(DictionaryTest, AWordAsLongAsALineLoadsAndLists) {
  std::string deep = Repeat("а", kMaxWordLength);
  LoadBytes(deep + "\n" + Ansi("да"));
  EXPECT_EQ(NodeCount, 2 + kMaxWordLength + 2);
  EXPECT_EQ(WordCount, 2);

  std::vector<std::string> all = List("");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], Utf8(deep));
  EXPECT_EQ(all[1], "да");

  EXPECT_EQ(List(Utf8(deep)), std::vector<std::string>{Utf8(deep)}) << "the whole word as the prefix";
  EXPECT_TRUE(List(Utf8(deep) + "а").empty()) << "one letter longer than any word";
}

TEST_F(DictionaryTest, AnOverlongLineKeepsItsFirstBytesOnly) {
  // 99,999 а, then 50,001 б: were the rest read as a line of its own, a word of б would appear.
  std::string line = Repeat("а", kMaxWordLength) + Repeat("б", 50001);
  ASSERT_EQ(line.size(), 150000u);
  LoadBytes(line + "\n" + Ansi("да\n"));
  EXPECT_EQ(WordCount, 2) << "the long line's word and да";
  EXPECT_EQ(NodeCount, 2 + kMaxWordLength + 2);
  EXPECT_EQ(FindChild(Root->id, LetterIndex(Ansi("б")[0])), nullptr);
  EXPECT_EQ(List("а"), std::vector<std::string>{Utf8(Repeat("а", kMaxWordLength))});
}

// Ten lines of 99,999 letters, each under its own first letter, take 999,990 nodes; with the root,
// 8 ids of the 999,999 are left for what follows. Once the pool is full, the lines after it are only
// counted: even a word along a path that exists is left out, so that a file of millions of lines
// costs no walk of the trie per line.
TEST_F(DictionaryTest, AFullPoolLeavesOutWholeWords) {
  const char* const firstLetters[] = {"а", "б", "в", "г", "д", "е", "ё", "ж", "з", "и"};
  std::string file;
  for (const char* letter : firstLetters) file += Repeat(letter, kMaxWordLength) + "\n";
  file += Ansi(
      "ккккккккк\n"  // 9 new nodes: left out
      "ааааа\n"      // along an existing path: needs no node, stored
      "лллллллл\n"   // 8 new nodes: fills the pool exactly
      "м\n"          // 1 new node: left out
      "ааб\n"        // one new node after an existing path: left out
      "\n1\n"        // no word: not counted
      "Ааа\n");      // along an existing path, but after the pool is full: left out
  file += Repeat("б", kMaxWordLength) + "\n";  // a repeat after the pool is full: left out
  LoadBytes(file);

  EXPECT_EQ(NodeCount, kNodeCapacity);
  EXPECT_EQ(DictionaryLinesLeftOut, 5);
  EXPECT_EQ(WordCount, 10 + 2);
  EXPECT_EQ(Find(Ansi("к")), nullptr) << "no half path of a word left out";
  EXPECT_EQ(Find(Ansi("м")), nullptr);
  EXPECT_EQ(Find(Ansi("ааб")), nullptr);
  ASSERT_NE(Find(Ansi("лллллллл")), nullptr);
  EXPECT_EQ(Find(Ansi("лллллллл"))->isWord, 1);
  EXPECT_EQ(List("аа"), (std::vector<std::string>{"ааааа", Utf8(Repeat("а", kMaxWordLength))}));
  EXPECT_TRUE(List("к").empty());

  TrieNode* refused = nullptr;
  EXPECT_DEBUG_DEATH(refused = AddNode(Root->id, LetterIndex(Ansi("ф")[0])), "room");
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(NodeCount, kNodeCapacity) << "a refused node writes nothing";

  // A second load into the full pool has no room even for its root.
  LoadBytes(Ansi("да\n\n1\nнет\n"));
  EXPECT_EQ(Root, nullptr);
  EXPECT_EQ(DictionaryLinesLeftOut, 5 + 2) << "lines without a word are not counted";
  EXPECT_TRUE(List("").empty());
}

}  // namespace
