#include "TrieCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Alphabet.h"
#include "Trie.h"

namespace {
// The chain heads are read and written all over, from the first link on. Each page is written once
// first: otherwise its first read maps the shared zero page and its first write replaces it, and every
// such replacement stops every core the program runs on to flush its TLB, the window's thread starting
// Qt among them. The writes are the program's own, not the kernel's (MADV_POPULATE_WRITE): the kernel
// makes those pages under the lock of the whole address space, which the window's thread needs for
// every library Qt maps meanwhile; a fault of the program's own takes only the lock of its mapping.
void MakeHeadsWritable() {
  constexpr std::size_t kPage = 4096;  // the smallest page: a larger one is touched more than once
  auto* bytes = reinterpret_cast<volatile unsigned char*>(LinkBuckets);
  for (std::size_t at = 0; at < sizeof LinkBuckets; at += kPage) bytes[at] = 0;
  bytes[sizeof LinkBuckets - 1] = 0;  // the last page, where the heads do not start on a page
}

// ChildKey's inverse: the parent and letter a key stands for. False for a key no node in the pools can
// have.
bool SplitKey(std::int32_t key, std::int32_t& parent, int& letter) {
  if (key < kKeyOffset) return false;
  parent = (key - kKeyOffset) / kKeyStride;
  letter = (key - kKeyOffset) % kKeyStride;
  return letter < kLetterIndexCount;
}

// A node's span of child letters, packed: childLow, and childEnd above it.
std::uint16_t SpanOf(const TrieNode& node) { return static_cast<std::uint16_t>(node.childLow | node.childEnd << 8); }

bool NodeIsSound(const TrieNode& node, std::int32_t id, int letter) {
  bool flags = node.isWord <= 1 && node.capital <= 1 && (node.isWord || !node.capital);
  bool children = node.childEnd == 0 ? node.childLow == 0 : node.childLow < node.childEnd;
  bool leaf = node.childEnd == 0 && id > 1;
  return node.id == id && node.letter == letter && flags && children && node.childEnd <= kLetterIndexCount &&
         (!leaf || node.isWord);
}

// Whether link i may join the chain of its bucket as AddNode would enter it, and then enters it: its
// next is the chain's newest link, and, where the parent's span so far says it may already have a
// child on this letter, no link of the chain stands for the same parent and letter. Outside that
// span no such link can be there, as the loader knows too (MayHaveChild).
bool Chain(std::int32_t i, const TrieNode& parent, int letter) {
  const TrieLink& link = LinkPool[i];
  std::int32_t& head = LinkBuckets[BucketOf(link.key)];
  if (link.next != head) return false;
  if (letter >= parent.childLow && letter < parent.childEnd)
    for (std::int32_t j = head; j != 0; j = LinkPool[j].next)
      if (LinkPool[j].key == link.key) return false;
  head = i;
  return true;
}

// The span a node's children give it, grown child by child as AddNode grows it.
void Widen(TrieNode& parent, int letter) {
  auto l = static_cast<std::uint8_t>(letter);
  parent.childLow = parent.childEnd == 0 ? l : std::min(parent.childLow, l);
  parent.childEnd = std::max<std::uint8_t>(parent.childEnd, static_cast<std::uint8_t>(l + 1));
}

bool EntryZero() {
  const TrieNode& n = NodePool[0];
  const TrieLink& l = LinkPool[0];
  return !(n.letter || n.id || n.isWord || n.capital || n.childLow || n.childEnd || l.next || l.key || l.node);
}

// One pass in the order of the build: each node's span is kept aside and made again from its children
// (who all come after it), then held against what was kept; each link joins its chain. The span is
// kept in the node's own id, once the id is found right: no memory to take and give back, and the
// node's cache line is at hand when the span is compared.
struct Progress {
  std::int32_t saved = 0;    // nodes 1..saved hold their span in `id`, and it is being made again
  std::int32_t chained = 0;  // links 1..chained are entered in their chains
};

bool CheckEntries(std::int32_t nodeCount, std::int32_t wordCount, Progress& progress) {
  if (!EntryZero()) return false;
  std::int32_t words = 0;
  for (std::int32_t i = 1; i < nodeCount; ++i) {
    // The chain heads are read all over: asking for the next ones early overlaps their cache misses.
    if (i + 8 < nodeCount) __builtin_prefetch(&LinkBuckets[static_cast<std::uint32_t>(LinkPool[i + 8].key) % kBucketCount]);
    TrieNode& node = NodePool[i];
    std::int32_t parent = 0;
    int letter = 0;
    if (LinkPool[i].node != i || !SplitKey(LinkPool[i].key, parent, letter) || !NodeIsSound(node, i, letter))
      return false;
    node.id = SpanOf(node);
    node.childLow = node.childEnd = 0;
    progress.saved = i;
    bool placed = i == 1 ? parent == 0 && letter == 0 && !node.isWord : parent >= 1 && parent < i;
    if (!placed || !Chain(i, NodePool[parent], letter)) return false;
    progress.chained = i;
    if (i > 1) Widen(NodePool[parent], letter);
    words += node.isWord;
  }
  // The kept span goes back in any case: where it differs, the pools are left as they were read.
  bool spansRight = true;
  for (std::int32_t i = 1; i < nodeCount; ++i) {
    TrieNode& node = NodePool[i];
    std::int32_t kept = node.id;
    spansRight &= SpanOf(node) == kept;
    node.childLow = static_cast<std::uint8_t>(kept & 0xFF);
    node.childEnd = static_cast<std::uint8_t>(kept >> 8);
    node.id = i;
  }
  progress.saved = 0;
  return spansRight && words == wordCount;
}
}  // namespace

bool CheckTrie(std::int32_t nodeCount, std::int32_t wordCount) {
  if (nodeCount < 2 || nodeCount > kNodeCapacity || wordCount < 0) return false;
  MakeHeadsWritable();
  Progress progress;
  if (CheckEntries(nodeCount, wordCount, progress)) return true;
  for (std::int32_t i = 1; i <= progress.chained; ++i) LinkBuckets[BucketOf(LinkPool[i].key)] = 0;
  for (std::int32_t i = 1; i <= progress.saved; ++i) {
    TrieNode& node = NodePool[i];
    node.childLow = static_cast<std::uint8_t>(node.id & 0xFF);
    node.childEnd = static_cast<std::uint8_t>(node.id >> 8);
    node.id = i;
  }
  return false;
}

bool CheckCounts(std::int32_t nodeCount) {
  if (nodeCount < 2 || nodeCount > kNodeCapacity || CountPool[0] != 0) return false;
  for (std::int32_t i = 1; i < nodeCount; ++i)
    if ((CountPool[i] != 0) != (NodePool[i].isWord != 0)) return false;
  return true;
}
