// Fuzzes the trie's image: the input is taken as the pools an image carries and written as the image of
// a dictionary file with a right checksum, as one who knows the format could write it; then it is read
// as a start reads it. A used image must be a trie every walk of which ends soon, the listing's rules
// holding; a refused one must leave the pools and chain heads as empty as it found them.
//
// Input: 12 bytes of counts (words, lines left out, first unmapped line, little-endian), 1 byte of flags
// (bit 0: flip the file's byte at the position the next 4 bytes give, after the checksum is made), then
// N node entries and N link entries of 12 bytes each, N = what is left / 24. Each node the input marks as
// a word (any isWord byte but 0) counts one more than its id's last two bits, every other node 0: the
// counts a build gives, so that the check of the links is what decides.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Alphabet.h"
#include "Completion.h"
#include "DictionaryLoad.h"
#include "FuzzSupport.h"
#include "Strings.h"
#include "Trie.h"
#include "TrieImage.h"

namespace {
constexpr std::size_t kCountsBytes = 12, kFlagBytes = 5;
constexpr std::size_t kEntryBytes = sizeof(TrieNode) + sizeof(TrieLink);
// No two edges share parent and letter, so a bucket holds at most one key per letter and parent
// residue: 34 letters × the 5 ids below the pool's end that share a residue of the 200,003 buckets.
constexpr int kLongestChain = 34 * ((kNodeCapacity + kBucketCount - 1) / kBucketCount);

std::int32_t Int32At(const std::uint8_t* p) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return static_cast<std::int32_t>(v);
}

// The pools' first `count` entries zero again, without trusting their keys to find chain heads.
void ZeroPools(std::int32_t count) {
  std::memset(static_cast<void*>(NodePool), 0, static_cast<std::size_t>(count) * sizeof(TrieNode));
  std::memset(static_cast<void*>(LinkPool), 0, static_cast<std::size_t>(count) * sizeof(TrieLink));
  std::memset(static_cast<void*>(CountPool), 0, static_cast<std::size_t>(count) * sizeof(CountPool[0]));
  Root = nullptr;
  NodeCount = 1;
  WordCount = DictionaryLinesLeftOut = DictionaryUnmappedLine = 0;
}

bool HeadsAreZero() {
  for (std::int32_t head : LinkBuckets)
    if (head != 0) return false;
  return true;
}

// Every chain of the hash table runs from newer links to older ones, inside the used entries, each
// link in the bucket of its own key, and no longer than a real trie's chains can be.
void CheckChains() {
  for (int b = 0; b < kBucketCount; ++b) {
    int length = 0;
    for (std::int32_t i = LinkBuckets[b], newer = NodeCount; i != 0; newer = i, i = LinkPool[i].next) {
      FUZZ_REQUIRE(i > 0 && i < newer);
      FUZZ_REQUIRE(BucketOf(LinkPool[i].key) == b);
      FUZZ_REQUIRE(++length <= kLongestChain);
    }
  }
}

// Walks the whole trie from the root by FindChild, as the listing does: every node is reached exactly
// once, and the words reached are the word count.
void CheckReach() {
  std::vector<bool> reached(static_cast<std::size_t>(NodeCount), false);
  std::vector<std::int32_t> stack{Root->id};
  std::int32_t nodes = 0, words = 0;
  while (!stack.empty()) {
    std::int32_t id = stack.back();
    stack.pop_back();
    FUZZ_REQUIRE(id > 0 && id < NodeCount && !reached[static_cast<std::size_t>(id)]);
    reached[static_cast<std::size_t>(id)] = true;
    ++nodes;
    words += NodePool[id].isWord;
    for (int letter = 0; letter < kLetterIndexCount; ++letter)
      if (TrieNode* child = FindChild(id, letter)) stack.push_back(child->id);
  }
  FUZZ_REQUIRE(nodes == NodeCount - 1 && words == WordCount);
}

void CheckListing(const std::string& prefix) {
  TStringList list;
  ShowCompletions(prefix, &list);
  FUZZ_REQUIRE(list.Count() <= kListLimit);
  for (int i = 0; i < list.Count(); ++i) {
    const std::string word = list.Get(i);
    FUZZ_REQUIRE(!word.empty() && word.size() >= prefix.size());
    const TrieNode* node = Root;
    for (char c : word) node = node ? FindChild(node->id, LetterIndex(static_cast<unsigned char>(c))) : nullptr;
    FUZZ_REQUIRE(node && node->isWord == 1);
  }
}

struct Scratch {
  std::string dictionary, image;
  TrieImageIdentity identity;
};

const Scratch& Files() {
  static const Scratch files = [] {
    Scratch s;
    TrieImageSettleTime = 0;  // the scratch file is as settled as it will ever be
    s.dictionary = fuzz::WriteInput("dictionary.txt", reinterpret_cast<const std::uint8_t*>("x\n"), 2);
    s.identity = IdentityOf(s.dictionary);
    s.image = TrieImagePath(fuzz::ScratchDir(), s.dictionary);
    BuildAlphabet();
    return s;
  }();
  return files;
}

// Writes the input's pools as the image of the scratch dictionary, with the checksum made for them.
void WriteImage(const std::uint8_t* data, std::int32_t count) {
  const std::uint8_t* nodes = data + kCountsBytes + kFlagBytes;
  std::memcpy(static_cast<void*>(NodePool), nodes, static_cast<std::size_t>(count) * sizeof(TrieNode));
  std::memcpy(static_cast<void*>(LinkPool), nodes + static_cast<std::size_t>(count) * sizeof(TrieNode),
              static_cast<std::size_t>(count) * sizeof(TrieLink));
  for (std::int32_t i = 0; i < count; ++i) CountPool[i] = NodePool[i].isWord ? 1 + (i & 3) : 0;
  Root = &NodePool[1];
  NodeCount = count;
  WordCount = Int32At(data);
  DictionaryLinesLeftOut = Int32At(data + 4);
  DictionaryUnmappedLine = Int32At(data + 8);
  std::string error;
  FUZZ_REQUIRE(WriteTrieImage(Files().image, Files().identity, error));
  ZeroPools(count);
}

void FlipByte(const std::string& image, std::uint32_t at) {
  FILE* f = std::fopen(image.c_str(), "r+b");
  FUZZ_REQUIRE(f != nullptr);
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  if (size > 0) {
    long place = static_cast<long>(at % static_cast<std::uint32_t>(size));
    std::fseek(f, place, SEEK_SET);
    int c = std::fgetc(f);
    std::fseek(f, place, SEEK_SET);
    std::fputc(c ^ 0x01, f);
  }
  std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Scratch& files = Files();
  if (size < kCountsBytes + kFlagBytes + 2 * kEntryBytes) return 0;
  auto count = static_cast<std::int32_t>((size - kCountsBytes - kFlagBytes) / kEntryBytes);
  ClearDictionary();
  WriteImage(data, count);
  bool flipped = data[kCountsBytes] & 1;
  if (flipped) FlipByte(files.image, static_cast<std::uint32_t>(Int32At(data + kCountsBytes + 1)));

  TrieImageRead read = ReadTrieImage(files.image, files.identity);
  FUZZ_REQUIRE(read != TrieImageRead::None || flipped);  // a flipped header byte makes it no image of ours
  if (read != TrieImageRead::Used) {
    FUZZ_REQUIRE(Root == nullptr && NodeCount == 1 && WordCount == 0 && HeadsAreZero());
    for (std::int32_t i = 0; i < count; ++i)
      FUZZ_REQUIRE(NodePool[i].id == 0 && LinkPool[i].key == 0 && CountPool[i] == 0);
    return 0;
  }
  FUZZ_REQUIRE(NodeCount == count && Root == &NodePool[1]);
  const std::uint8_t* nodes = data + kCountsBytes + kFlagBytes;
  std::size_t part = static_cast<std::size_t>(count) * sizeof(TrieNode);
  FUZZ_REQUIRE(std::memcmp(NodePool, nodes, part) == 0 && std::memcmp(LinkPool, nodes + part, part) == 0);
  CheckChains();
  CheckReach();
  for (const char* prefix : {"", "\xE0", "\xEF\xF0", "-"}) CheckListing(prefix);
  ClearDictionary();
  FUZZ_REQUIRE(HeadsAreZero());
  return 0;
}
