#include "Trie.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "Alphabet.h"
#include "TextReader.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

TrieNode NodePool[kNodeCapacity];
TrieLink LinkPool[kLinkCapacity];
TrieLink* LinkBuckets[kBucketCount];
TrieNode* Root = nullptr;
std::int32_t NodeCount = 1;
std::int32_t WordCount = 0;
int DictionaryLinesLeftOut = 0;
char WordBuf[kWordBufSize];

namespace {
constexpr std::int32_t kKeyStride = 300;
constexpr std::int32_t kKeyOffset = 150;

int Bucket(std::int32_t key) { return key % kBucketCount; }

// The pools' pages are made resident a block of nodes at a time, in one call, rather than by one page
// fault per 4 KB as the loader first writes them: at start-up those faults cost as much as the loading.
// A block is small next to the pools, so the memory in use grows by at most one block.
constexpr std::int32_t kNodesPerBlock = 8192;

void MakeResident(const void* begin, const void* end) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  std::uintptr_t first = reinterpret_cast<std::uintptr_t>(begin) & ~(pageSize - 1);
  std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end);
  // Only a speed-up: where the system cannot do it, the pages fault in one by one as before.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

// Called as node n is about to be written: the first node of a block brings in the whole block.
void MakeBlockResident(std::int32_t n) {
  if (n % kNodesPerBlock != 0 && n != 1) return;
  std::int32_t end = std::min(n + kNodesPerBlock, kNodeCapacity);
  MakeResident(&NodePool[n], &NodePool[end]);
  MakeResident(&LinkPool[n], &LinkPool[end]);
}

int LetterOf(char c) { return LetterIndex(static_cast<unsigned char>(c)); }

// Whether `count` more nodes fit in the pool.
bool HasRoomFor(std::size_t count) { return count <= static_cast<std::size_t>(kNodeCapacity - NodeCount); }

void MarkWord(TrieNode* node, char first) {
  if (!node->isWord) ++WordCount;
  node->isWord = 1;
  unsigned char c = static_cast<unsigned char>(first);
  node->capital = ToUpper(c) == c ? 1 : 0;
}

// A chain of nodes from the root, left by the words entered before: a sorted file's next word shares
// its first letters with it, and their nodes are known without a lookup. Entry i is the node after i + 1
// letters. `alone[i]` says that every child node i has is entry i + 1: no word has branched off there
// since it was made, so a letter other than entry i + 1's has no child there either.
struct WordPath {
  int depth = 0;
  std::int8_t letters[kMaxWordLength];
  TrieNode* nodes[kMaxWordLength];
  bool alone[kMaxWordLength];
};
WordPath Path;

void SetPathEntry(int depth, int letter, TrieNode* node, bool alone) {
  Path.letters[depth] = static_cast<std::int8_t>(letter);
  Path.nodes[depth] = node;
  Path.alone[depth] = alone;
}

// The ids of a word's new nodes are known before they are made, and so are the chain heads they go
// to: asking for all of them at once overlaps their cache misses instead of waiting for one at a time.
void PrefetchChainHeads(std::int32_t parentId, const char* letters) {
  for (std::int32_t id = NodeCount; *letters; ++letters, parentId = id++)
    __builtin_prefetch(&LinkBuckets[Bucket(ChildKey(parentId, static_cast<std::int8_t>(LetterOf(*letters))))], 1);
}

// AddWord's work, starting from the letters the word shares with the path. Finds or makes the same
// nodes, in the same order, as a walk from the root would: it only skips lookups whose answer it knows.
bool AddWordAlongPath(const char* word) {
  assert(word[0] != '\0');
  if (!Root) return false;
  TrieNode* node = Root;
  const char* rest = word;
  int depth = 0;
  for (; *rest && depth < Path.depth && Path.letters[depth] == LetterOf(*rest); ++rest, ++depth)
    node = Path.nodes[depth];
  if (!*rest) {  // the word ends on the path, which stays as it is
    MarkWord(node, word[0]);
    return true;
  }
  // Below a node whose only child is the path's next one, a different letter has no child: skip the lookup.
  bool knownMissing = depth > 0 && Path.alone[depth - 1];
  if (depth > 0 && depth < Path.depth) Path.alone[depth - 1] = false;  // the word branches off here
  Path.depth = depth;
  // Follow the part of the word already in the trie, so that the room it needs is known before any
  // node is added: a word is stored whole or not at all.
  for (; *rest && !knownMissing && depth < kMaxWordLength; ++rest, ++depth) {
    int letter = LetterOf(*rest);
    TrieNode* child = FindChild(node->id, letter);
    if (!child) break;
    node = child;
    SetPathEntry(depth, letter, node, false);
    Path.depth = depth + 1;
  }
  std::size_t missing = std::strlen(rest);
  std::size_t length = static_cast<std::size_t>(depth) + missing;
  if (length > static_cast<std::size_t>(kMaxWordLength) || !HasRoomFor(missing)) return false;
  if (missing > 0 && depth > 0 && !knownMissing) Path.alone[depth - 1] = false;  // it has other children
  PrefetchChainHeads(node->id, rest);
  for (; *rest; ++rest, ++depth) {
    int letter = LetterOf(*rest);
    node = AddNode(node->id, letter);
    SetPathEntry(depth, letter, node, true);
  }
  Path.depth = depth;
  MarkWord(node, word[0]);
  return true;
}

// Ends the line at its first non-letter, leaving its word. The zero byte is a non-letter once the
// alphabet is built; testing it as well keeps the scan inside the line even before that.
void CutWord(char* line) {
  while (*line != '\0' && LetterOf(*line) != -1) ++line;
  *line = '\0';
}
}  // namespace

std::int32_t ChildKey(std::int32_t parentId, std::int8_t letter) {
  assert(parentId >= 0 && parentId < kNodeCapacity);
  return parentId * kKeyStride + letter + kKeyOffset;
}

TrieNode* FindChild(std::int32_t parentId, int letter) {
  std::int32_t key = ChildKey(parentId, static_cast<std::int8_t>(letter));
  for (TrieLink* link = LinkBuckets[Bucket(key)]; link; link = link->next)
    if (link->key == key) return link->node;
  return nullptr;
}

TrieNode* AddNode(std::int32_t parentId, int letter) {
  std::int32_t n = NodeCount;
  assert(n < kNodeCapacity && "callers check the room before adding");
  if (n >= kNodeCapacity) return nullptr;
  MakeBlockResident(n);
  TrieNode& node = NodePool[n];
  node = TrieNode{static_cast<std::uint8_t>(letter), n, 0, 0};
  TrieLink& link = LinkPool[n];
  link.key = ChildKey(parentId, static_cast<std::int8_t>(letter));
  link.node = &node;
  TrieLink*& head = LinkBuckets[Bucket(link.key)];
  link.next = head;
  head = &link;
  NodeCount = n + 1;
  return &node;
}

bool AddWord(const char* word) {
  Path.depth = 0;  // a word from outside the loader may follow any other
  return AddWordAlongPath(word);
}

void LoadDictionary(const char* path) {
  TTextReader reader(path);
  Root = NodeCount < kNodeCapacity ? AddNode(0, 0) : nullptr;
  Path.depth = 0;
  std::size_t length = 0;
  bool truncated = false;
  while (reader.ReadLine(WordBuf, sizeof WordBuf, length, truncated)) {
    CutWord(WordBuf);
    if (WordBuf[0] == '\0') continue;
    if (!AddWordAlongPath(WordBuf)) ++DictionaryLinesLeftOut;
  }
  if (Root) Root->isWord = 0;
}

void ClearDictionary() {
  for (std::int32_t id = 1; id < NodeCount; ++id) {
    LinkBuckets[Bucket(LinkPool[id].key)] = nullptr;
    LinkPool[id] = TrieLink{};
    NodePool[id] = TrieNode{};
  }
  Root = nullptr;
  Path.depth = 0;
  NodeCount = 1;
  WordCount = 0;
  DictionaryLinesLeftOut = 0;
}
