#include "TrieCheck.h"

#include <vector>

#include "Alphabet.h"
#include "Trie.h"

namespace {
// ChildKey's inverse: the parent and letter a key stands for. False for a key no node in the pools can
// have.
bool SplitKey(std::int32_t key, std::int32_t& parent, int& letter) {
  std::int32_t offset = ChildKey(0, 0);
  std::int32_t stride = ChildKey(1, 0) - offset;
  if (key < offset) return false;
  parent = (key - offset) / stride;
  letter = (key - offset) % stride;
  return letter < kLetterIndexCount;
}

bool NodeIsSound(const TrieNode& node, std::int32_t id, int letter) {
  bool flags = node.isWord <= 1 && node.capital <= 1 && (node.isWord || !node.capital);
  bool children = node.childEnd == 0 ? node.childLow == 0 : node.childLow < node.childEnd;
  bool leaf = node.childEnd == 0 && id > 1;
  return node.id == id && node.letter == letter && flags && children && node.childEnd <= kLetterIndexCount &&
         (!leaf || node.isWord);
}

// Whether link i may join the chain of its bucket as AddNode would enter it, and then enters it: its
// next is the chain's newest link, and no link of the chain already stands for its parent and letter.
bool Chain(std::int32_t i) {
  const TrieLink& link = LinkPool[i];
  std::int32_t& head = LinkBuckets[BucketOf(link.key)];
  if (link.next != head) return false;
  for (std::int32_t j = head; j != 0; j = LinkPool[j].next)
    if (LinkPool[j].key == link.key) return false;
  head = i;
  return true;
}

// The parent's span of child letters must hold the child's letter; which ends of it a child has
// reached is kept in `ends` (1: childLow, 2: childEnd - 1), so that the span is known to be exact.
bool InParentSpan(std::int32_t parent, int letter, std::vector<unsigned char>& ends) {
  const TrieNode& p = NodePool[parent];
  if (letter < p.childLow || letter >= p.childEnd) return false;
  if (letter == p.childLow) ends[static_cast<std::size_t>(parent)] |= 1;
  if (letter == p.childEnd - 1) ends[static_cast<std::size_t>(parent)] |= 2;
  return true;
}

bool CheckEntries(std::int32_t nodeCount, std::int32_t wordCount, std::int32_t& chained) {
  const TrieNode& n0 = NodePool[0];
  const TrieLink& l0 = LinkPool[0];
  if (n0.letter || n0.id || n0.isWord || n0.capital || n0.childLow || n0.childEnd || l0.next || l0.key || l0.node)
    return false;
  std::vector<unsigned char> ends(static_cast<std::size_t>(nodeCount), 0);
  std::int32_t words = 0;
  for (std::int32_t i = 1; i < nodeCount; ++i) {
    const TrieNode& node = NodePool[i];
    std::int32_t parent = 0;
    int letter = 0;
    if (LinkPool[i].node != i || !SplitKey(LinkPool[i].key, parent, letter) || !NodeIsSound(node, i, letter))
      return false;
    bool placed = i == 1 ? parent == 0 && letter == 0 && !node.isWord : parent >= 1 && parent < i;
    if (!placed || (i > 1 && !InParentSpan(parent, letter, ends)) || !Chain(i)) return false;
    chained = i;
    words += node.isWord;
  }
  for (std::int32_t i = 1; i < nodeCount; ++i)
    if (NodePool[i].childEnd != 0 && ends[static_cast<std::size_t>(i)] != 3) return false;
  return words == wordCount;
}
}  // namespace

bool CheckTrie(std::int32_t nodeCount, std::int32_t wordCount) {
  if (nodeCount < 2 || nodeCount > kNodeCapacity || wordCount < 0) return false;
  std::int32_t chained = 0;  // the links entered in their chains so far: 1..chained
  if (CheckEntries(nodeCount, wordCount, chained)) return true;
  for (std::int32_t i = 1; i <= chained; ++i) LinkBuckets[BucketOf(LinkPool[i].key)] = 0;
  return false;
}
