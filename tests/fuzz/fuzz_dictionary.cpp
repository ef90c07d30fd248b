// Fuzzes the dictionary file: loads it into the trie as start-up does and lists the completions of a
// few prefixes. The counters and every listing are compared with a plain model of the same file built
// here (a sorted set of words), besides the listing's own rules checked on the trie itself.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Alphabet.h"
#include "Completion.h"
#include "DictionaryLoad.h"
#include "FuzzSupport.h"
#include "Strings.h"
#include "Trie.h"

namespace {

// A letter's place in the listing's order, 1..34: а..е, ё, ж..я, then the hyphen.
char Place(unsigned char c) {
  c = fuzz::LowerByte(c);
  if (c == '-') return 34;
  if (c == 0xB8) return 7;
  return static_cast<char>(c <= 0xE5 ? c - 0xE0 + 1 : c - 0xE0 + 2);
}

// A word as its letters' places, so that std::string order is the listing's order: ё after е, the
// hyphen after я, a word before its extensions.
std::string IndexKey(const std::string& word) {
  std::string key;
  for (char c : word) key.push_back(Place(static_cast<unsigned char>(c)));
  return key;
}

unsigned char UpperByte(unsigned char c) {
  if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
  return c == 0xB8 ? 0xA8 : c;
}

struct ModelWord {
  std::string lower;
  bool capital;
};

// The dictionary as the file says it should be: for every line its leading letters, from its first
// kMaxWordLength bytes; words that differ in case are one, the last line deciding the capital.
struct Model {
  std::map<std::string, ModelWord> words;  // by IndexKey
  std::size_t wordLines = 0;               // lines that hold a word
  std::size_t nodes = 1;                   // the root and one node per distinct prefix
  std::size_t letterBytes = 0;

  explicit Model(const std::string& bytes) {
    std::vector<std::map<unsigned char, std::size_t>> children(1);
    for (std::string line : fuzz::TextModeLines(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
      if (line.size() > static_cast<std::size_t>(kMaxWordLength)) line.resize(kMaxWordLength);
      std::size_t n = 0;
      while (n < line.size() && fuzz::IsLetterByte(static_cast<unsigned char>(line[n]))) ++n;
      if (n == 0) continue;
      ++wordLines;
      letterBytes += n;
      std::string lower;
      std::size_t node = 0;
      for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = fuzz::LowerByte(static_cast<unsigned char>(line[i]));
        lower.push_back(static_cast<char>(c));
        auto found = children[node].find(c);
        if (found == children[node].end()) {
          children.emplace_back();
          found = children[node].emplace(c, children.size() - 1).first;
        }
        node = found->second;
      }
      bool capital = !fuzz::IsLowerLetterByte(static_cast<unsigned char>(line[0]));
      words[IndexKey(lower)] = ModelWord{lower, capital};
    }
    nodes = children.size();
  }

  // The listing of `prefix` as it must read: up to 100 words in order, the first letter by `capital`.
  std::vector<std::string> Completions(const std::string& prefix) const {
    std::vector<std::string> out;
    std::string lower;
    for (char c : prefix) {
      if (!fuzz::IsLetterByte(static_cast<unsigned char>(c))) return out;
      lower.push_back(static_cast<char>(fuzz::LowerByte(static_cast<unsigned char>(c))));
    }
    std::string key = IndexKey(lower);
    for (auto it = words.lower_bound(key); it != words.end() && out.size() < kListLimit; ++it) {
      if (it->first.compare(0, key.size(), key) != 0) break;
      std::string word = it->second.lower;
      if (it->second.capital) word[0] = static_cast<char>(UpperByte(static_cast<unsigned char>(word[0])));
      out.push_back(word);
    }
    return out;
  }
};

// Follows a word through the trie by its letters; none when it leaves the trie.
const TrieNode* Walk(const std::string& word) {
  const TrieNode* node = Root;
  for (char c : word) {
    int letter = LetterIndex(static_cast<unsigned char>(c));
    if (letter < 0 || !node) return nullptr;
    node = FindChild(node->id, letter);
  }
  return node;
}

std::string Lower(const std::string& s) {
  std::string out;
  for (char c : s) out.push_back(static_cast<char>(ToLower(static_cast<unsigned char>(c))));
  return out;
}

void CheckListing(const std::string& prefix, const Model& model, TStringList& list) {
  ShowCompletions(prefix, &list);
  FUZZ_REQUIRE(list.Count() <= kListLimit);
  std::vector<std::string> listed;
  for (int i = 0; i < list.Count(); ++i) listed.push_back(list.Get(i));
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::string& word = listed[i];
    FUZZ_REQUIRE(!word.empty());
    const TrieNode* node = Walk(word);
    FUZZ_REQUIRE(node && node->isWord == 1);
    FUZZ_REQUIRE(Lower(word).compare(0, prefix.size(), Lower(prefix)) == 0 && word.size() >= prefix.size());
    if (i > 0) FUZZ_REQUIRE(IndexKey(listed[i - 1]) < IndexKey(word));
  }
  FUZZ_REQUIRE(listed == model.Completions(prefix));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzz::WriteInput("dictionary.txt", data, size);
  ClearDictionary();
  BuildAlphabet();
  LoadDictionary(path.c_str());
  const fuzz::DataFile file = fuzz::ReadAsDataFile(data, size);  // a UTF-8 file as code page bytes
  Model model(file.bytes);
  FUZZ_REQUIRE(DictionaryUnmappedLine == file.unmappedLine);

  FUZZ_REQUIRE(Root != nullptr && Root->id == 1 && Root->isWord == 0);
  FUZZ_REQUIRE(NodeCount >= 2 && NodeCount <= kNodeCapacity);
  FUZZ_REQUIRE(WordCount >= 0 && static_cast<std::size_t>(WordCount) <= model.wordLines);
  FUZZ_REQUIRE(DictionaryLinesLeftOut >= 0);
  FUZZ_REQUIRE(static_cast<std::size_t>(WordCount + DictionaryLinesLeftOut) <= model.wordLines);
  // Only a full pool leaves a line out, and a pool fills only from a million letters on.
  if (model.letterBytes + 2 < static_cast<std::size_t>(kNodeCapacity)) FUZZ_REQUIRE(DictionaryLinesLeftOut == 0);
  if (DictionaryLinesLeftOut == 0) {
    FUZZ_REQUIRE(static_cast<std::size_t>(WordCount) == model.words.size());
    FUZZ_REQUIRE(static_cast<std::size_t>(NodeCount) == model.nodes + 1);
  }

  std::vector<std::string> lines =
      fuzz::TextModeLines(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size());
  std::string first = lines.empty() ? std::string() : lines[0];
  std::string upper;
  for (char c : first.substr(0, 2)) upper.push_back(static_cast<char>(ToUpper(static_cast<unsigned char>(c))));
  std::size_t wordLength = 0;
  while (wordLength < first.size() && fuzz::IsLetterByte(static_cast<unsigned char>(first[wordLength]))) ++wordLength;
  const std::string prefixes[] = {
      std::string(),
      first.substr(0, 1),
      first.substr(0, 2),
      first.substr(0, 3),
      upper,
      first.substr(0, std::min<std::size_t>(wordLength, kMaxWordLength)),
      first.substr(0, 1) + "z",
      std::string("\x01", 1),
  };
  TStringList list;
  list.Add("stale");  // a listing replaces what the list held
  for (const std::string& prefix : prefixes) CheckListing(prefix, model, list);
  return 0;
}
