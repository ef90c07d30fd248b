#include "Trie.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "Alphabet.h"
#include "TextReader.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// Each pool starts on a 2 MB boundary, so that all of its used part can lie on large pages (see
// AdviseLargePages): a 4 KB page faulted in costs about as much as a whole 2 MB one here. A Windows
// object file aligns to 8 KB at most, and there large pages are only for a privileged process.
#if defined(_WIN32)
constexpr std::size_t kLargePageBytes = 8192;
#else
constexpr std::size_t kLargePageBytes = std::size_t{1} << 21;
#endif
alignas(kLargePageBytes) TrieNode NodePool[kNodeCapacity];
alignas(kLargePageBytes) TrieLink LinkPool[kLinkCapacity];
alignas(kLargePageBytes) std::uint32_t CountPool[kNodeCapacity];
alignas(kLargePageBytes) std::uint64_t SumPool[kNodeCapacity];
std::int32_t LinkBuckets[kBucketCount];
TrieNode* Root = nullptr;
std::int32_t NodeCount = 1;
std::int32_t WordCount = 0;
bool SumsMade = false;
int DictionaryLinesLeftOut = 0;
int DictionaryUnmappedLine = 0;
char WordBuf[kWordBufSize];

namespace {
// The pools' pages are made resident a block of nodes at a time, in one call, rather than by one page
// fault per 4 KB as the loader first writes them: at start-up those faults took a third of the loading.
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

// Asks for the pools to be backed by 2 MB pages where the system offers them: the loader writes
// tens of megabytes of fresh memory, and with 4 KB pages its time goes to faults and TLB misses. The
// price is at most one large page more in memory per pool.
void AdviseLargePages(const void* begin, const void* end) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
  std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + kLargePage - 1) & ~(kLargePage - 1);
  std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(kLargePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Gives back the pages after the last used entry of a pool, up to the end of its last large page:
// a 2 MB page is made whole at its first write, and the loader never writes past the used part.
// Nothing reads those entries but as zeros, which is what a page given back reads as.
void ReleaseUnusedTail(const void* usedEnd, const void* poolEnd) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
  std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(usedEnd) + pageSize - 1) & ~(pageSize - 1);
  std::uintptr_t last = std::min((first + kLargePage - 1) & ~(kLargePage - 1),
                                 reinterpret_cast<std::uintptr_t>(poolEnd) & ~(pageSize - 1));
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#endif
}

// Called as node n is about to be written: the first node of a block brings in the whole block.
void MakeBlockResident(std::int32_t n) {
  if (n % kNodesPerBlock != 0 && n != 1) return;
  std::int32_t end = std::min(n + kNodesPerBlock, kNodeCapacity);
  MakeResident(&NodePool[n], &NodePool[end]);
  MakeResident(&LinkPool[n], &LinkPool[end]);
  MakeResident(&CountPool[n], &CountPool[end]);
}

int LetterOf(char c) { return LetterIndex(static_cast<unsigned char>(c)); }

// Whether `count` more nodes fit in the pool.
bool HasRoomFor(std::size_t count) { return count <= static_cast<std::size_t>(kNodeCapacity - NodeCount); }

// Returns what the word's count grew by: less than `count` where it reached kMaxWordCount, so that the
// sums stay the sums of the counts.
std::uint32_t MarkWord(TrieNode* node, char first, std::uint32_t count) {
  if (!node->isWord) ++WordCount;
  node->isWord = 1;
  unsigned char c = static_cast<unsigned char>(first);
  node->capital = ToUpper(c) == c ? 1 : 0;
  std::uint32_t& kept = CountPool[node->id];
  std::uint32_t added = std::min(count, kMaxWordCount - kept);
  kept += added;
  return added;
}

// A sum only grows: one that would pass what 64 bits hold stays there rather than wrap.
void AddToSum(std::uint64_t& sum, std::uint64_t count) { sum = count > UINT64_MAX - sum ? UINT64_MAX : sum + count; }

// A chain of nodes from the root, left by the words entered before: a sorted file's next word shares
// its first letters with it, and their nodes are known without a lookup.
struct WordPath {
  int depth = -1;                             // letters on the path; -1 before a root
  std::int8_t letters[kMaxWordLength + 1];    // letters[i]: the edge into nodes[i], from i = 1
  TrieNode* nodes[kMaxWordLength + 1];        // nodes[i]: the node after i letters; nodes[0] the root
};
WordPath Path;

void StartPath(TrieNode* root) {
  Path.depth = 0;
  Path.nodes[0] = root;
}

void SetPathEntry(int depth, int letter, TrieNode* node) {
  Path.letters[depth] = static_cast<std::int8_t>(letter);
  Path.nodes[depth] = node;
}

// Every node keeps the range of its children's letters: a letter outside it, as the next word of a
// sorted file brings in either order, is known to have no child there without a lookup.
bool MayHaveChild(const TrieNode& node, int letter) {
  return letter >= node.childLow && letter < node.childEnd;
}

// The ids of a word's new nodes are known before they are made, and so are the chain heads they go
// to: asking for all of them at once overlaps their cache misses instead of waiting for one at a time.
void PrefetchChainHeads(std::int32_t parentId, const std::int8_t* letters, std::size_t count) {
  for (std::int32_t id = NodeCount; count > 0; --count, ++letters, parentId = id++)
    __builtin_prefetch(&LinkBuckets[BucketOf(ChildKey(parentId, *letters))], 1);
}

// AddWord's work for a word given as its letter indices, starting from the letters it shares with the
// path. Finds or makes the same nodes, in the same order, as a walk from the root would: it only skips
// lookups whose answer it knows. `first` is the word's first byte, for its case.
bool AddWordAlongPath(char first, const std::int8_t* letters, int length, std::uint32_t count) {
  assert(length > 0 && length <= kMaxWordLength);
  if (!Root) return false;
  if (Path.depth < 0 || Path.nodes[0] != Root) StartPath(Root);
  int depth = 0;
  int shared = std::min(length, Path.depth);
  while (depth < shared && Path.letters[depth + 1] == letters[depth]) ++depth;
  TrieNode* node = Path.nodes[depth];
  if (depth < length) Path.depth = depth;  // a word that ends on the path leaves it whole
  // Follow the part of the word already in the trie, so that the room it needs is known before any
  // node is added: a word is stored whole or not at all.
  for (; depth < length; ++depth) {
    int letter = letters[depth];
    if (!MayHaveChild(*node, letter)) break;
    TrieNode* child = FindChild(node->id, letter);
    if (!child) break;
    node = child;
    SetPathEntry(depth + 1, letter, node);
    Path.depth = depth + 1;
  }
  if (!HasRoomFor(static_cast<std::size_t>(length - depth))) return false;
  PrefetchChainHeads(node->id, letters + depth, static_cast<std::size_t>(length - depth));
  for (; depth < length; ++depth) {
    std::int8_t letter = letters[depth];
    node = AddNode(node->id, letter);
    SetPathEntry(depth + 1, letter, node);
    Path.depth = depth + 1;
  }
  std::uint32_t added = MarkWord(node, first, count);
  if (SumsMade)
    for (int k = 0; k <= length; ++k) AddToSum(SumPool[Path.nodes[k]->id], added);
  return true;
}

// The letter indices of the word being entered.
std::int8_t WordLetters[kWordBufSize];

// Ends the line at its first non-letter, leaving its word, and returns the word's length with its
// letters in WordLetters and the line's count in `count`. The zero byte is a non-letter once the alphabet
// is built; testing it as well keeps the scan inside the line even before that.
int CutWord(char* line, std::uint32_t& count) {
  int n = 0;
  for (int letter; line[n] != '\0' && (letter = LetterOf(line[n])) != -1; ++n)
    WordLetters[n] = static_cast<std::int8_t>(letter);
  if (n > 0) count = LineCount(line + n);
  line[n] = '\0';
  return n;
}
}  // namespace

std::int32_t ChildKey(std::int32_t parentId, std::int8_t letter) {
  assert(parentId >= 0 && parentId < kNodeCapacity);
  return parentId * kKeyStride + letter + kKeyOffset;
}

// Link i stands for node i, which was made after its parent and after every older link of its chain:
// a link that says otherwise comes from a damaged image, and is taken as the chain's end. So every walk
// stays inside the pools, every chain ends, and every path from the root climbs in ids: no walk of the
// trie can go round in a circle.
TrieNode* FindChild(std::int32_t parentId, int letter) {
  if (parentId < 0 || parentId >= NodeCount) return nullptr;
  std::int32_t key = ChildKey(parentId, static_cast<std::int8_t>(letter));
  for (std::int32_t i = LinkBuckets[BucketOf(key)]; i > 0 && i < NodeCount;) {
    const TrieLink& link = LinkPool[i];
    if (link.key == key) return link.node == i && i > parentId && NodePool[i].id == i ? &NodePool[i] : nullptr;
    if (link.next >= i) break;
    i = link.next;
  }
  return nullptr;
}

TrieNode* AddNode(std::int32_t parentId, int letter) {
  std::int32_t n = NodeCount;
  assert(n < kNodeCapacity && "callers check the room before adding");
  if (n >= kNodeCapacity) return nullptr;
  MakeBlockResident(n);
  TrieNode& node = NodePool[n];
  node = TrieNode{static_cast<std::uint8_t>(letter), n, 0, 0, 0, 0};
  TrieLink& link = LinkPool[n];
  link.key = ChildKey(parentId, static_cast<std::int8_t>(letter));
  link.node = n;
  std::int32_t& head = LinkBuckets[BucketOf(link.key)];
  link.next = head;
  head = n;
  NodeCount = n + 1;
  if (parentId > 0) {  // the root's parent 0 is no node
    TrieNode& parent = NodePool[parentId];
    auto l = static_cast<std::uint8_t>(letter);
    parent.childLow = parent.childEnd == 0 ? l : std::min(parent.childLow, l);
    parent.childEnd = std::max<std::uint8_t>(parent.childEnd, static_cast<std::uint8_t>(l + 1));
  }
  return &node;
}

bool AddWord(const char* word, std::uint32_t count) {
  assert(word[0] != '\0');
  std::size_t length = std::strlen(word);
  if (!Root || length > static_cast<std::size_t>(kMaxWordLength)) return false;
  for (std::size_t i = 0; i < length; ++i) WordLetters[i] = static_cast<std::int8_t>(LetterOf(word[i]));
  Path.depth = -1;  // nodes may have been made outside the loader since: nothing on the path is known
  return AddWordAlongPath(word[0], WordLetters, static_cast<int>(length), std::max<std::uint32_t>(count, 1));
}

void PreparePoolsForFilling() {
  AdviseLargePages(std::begin(NodePool), std::end(NodePool));
  AdviseLargePages(std::begin(LinkPool), std::end(LinkPool));
}

void FinishFillingPools(std::int32_t used) {
  ReleaseUnusedTail(&NodePool[used], std::end(NodePool));
  ReleaseUnusedTail(&LinkPool[used], std::end(LinkPool));
  ReleaseUnusedTail(&CountPool[used], std::end(CountPool));
}

std::uint32_t LineCount(const char* afterWord) {
  const char* p = afterWord;
  if (*p != ' ' && *p != '\t') return 1;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return 1;
  std::uint64_t count = 0;
  for (; *p >= '0' && *p <= '9'; ++p) count = std::min<std::uint64_t>(count * 10 + static_cast<unsigned>(*p - '0'), kMaxWordCount);
  if (*p != '\0' && *p != ' ' && *p != '\t') return 1;
  return count == 0 ? 1 : static_cast<std::uint32_t>(count);
}

void MakeSums() {
  if (SumsMade) return;
  RebuildSums(NodeCount);
  SumsMade = true;
}

void RebuildSums(std::int32_t nodeCount) {
  if (nodeCount < 2) return;
  MakeResident(&SumPool[1], &SumPool[nodeCount]);
  for (std::int32_t i = 1; i < nodeCount; ++i) SumPool[i] = CountPool[i];
  // A child's id is above its parent's: from the last node down, each node's sum is whole when it is
  // added to its parent's.
  for (std::int32_t i = nodeCount - 1; i > 1; --i) {
    std::int32_t parent = (LinkPool[i].key - kKeyOffset) / kKeyStride;
    AddToSum(SumPool[parent], SumPool[i]);
  }
}

void BuildTrieFromText(const char* path) {
  TTextReader reader(path);
  PreparePoolsForFilling();
  // The chain heads are written all over at once from the first words on: one call brings them in.
  MakeResident(std::begin(LinkBuckets), std::end(LinkBuckets));
  Root = NodeCount < kNodeCapacity ? AddNode(0, 0) : nullptr;
  if (Root) StartPath(Root);
  std::size_t length = 0;
  bool truncated = false;
  while (reader.ReadLine(WordBuf, sizeof WordBuf, length, truncated)) {
    std::uint32_t count = 1;
    int letters = CutWord(WordBuf, count);
    if (letters == 0) continue;
    // A full pool only counts what is left: a word could still be stored along a path that exists,
    // but looking for that path costs a walk of the hash chains per letter, and for millions of
    // lines the window would wait seconds for words of which at best a handful are kept.
    if (NodeCount == kNodeCapacity || !AddWordAlongPath(WordBuf[0], WordLetters, letters, count))
      ++DictionaryLinesLeftOut;
  }
  if (Root) Root->isWord = 0;
  DictionaryUnmappedLine = reader.FirstUnmappedLine();
  FinishFillingPools(NodeCount);
}

void ResetTrie() {
  for (std::int32_t id = 1; id < NodeCount; ++id) {
    LinkBuckets[BucketOf(LinkPool[id].key)] = 0;
    LinkPool[id] = TrieLink{};
    NodePool[id] = TrieNode{};
    CountPool[id] = 0;
    SumPool[id] = 0;
  }
  Root = nullptr;
  SumsMade = false;
  Path.depth = -1;
  NodeCount = 1;
  WordCount = 0;
  DictionaryLinesLeftOut = 0;
  DictionaryUnmappedLine = 0;
}
