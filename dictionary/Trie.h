// The dictionary: a trie over letter indices in fixed static pools, filled once from a word file.
// Nodes hold no child pointers; every edge is an entry of one hash table keyed by (parent id, letter),
// so node i enters the table through LinkPool[i]. The pools never allocate and are never written past:
// a word that would not fit whole is left out. After loading only the listing reads the trie.
#pragma once

#include <cstdint>
#include <string>

constexpr int kNodeCapacity = 1000000;  // node ids run 1..999,999; 0 is only the root's parent
constexpr int kLinkCapacity = kNodeCapacity;
constexpr int kBucketCount = 200003;    // a prime
constexpr int kWordBufSize = 100000;
constexpr int kMaxWordLength = kWordBufSize - 1;  // the longest line or word, leaving room for its zero

struct TrieNode {
  std::uint8_t letter;  // index of the edge from the parent; 0 for the root; lookups never use it
  std::int32_t id;      // position in NodePool
  std::uint8_t isWord;  // 1 when a dictionary word ends here
  std::uint8_t capital; // where isWord is 1: the word is listed with an upper-case first letter
  // Every child's letter lies in [childLow, childEnd); childEnd 0: no child. The listing probes only
  // these letters. The two bytes sit in what was padding: a node is still 12 bytes.
  std::uint8_t childLow;
  std::uint8_t childEnd;
};
static_assert(sizeof(TrieNode) == 12, "the node pool's size is part of the memory budget");

// The references of the hash table are 32-bit positions in the pools, as trie nodes refer to each other
// by their ids: entry 0 of either pool never holds anything, so 0 is none. A link is 12 bytes, not 24.
struct TrieLink {
  std::int32_t next;  // the position in LinkPool of the next link of the same bucket; 0: none
  std::int32_t key;   // ChildKey of the node
  std::int32_t node;  // the node's position in NodePool, its id
};

extern TrieNode NodePool[kNodeCapacity];
extern TrieLink LinkPool[kLinkCapacity];
// How often each word is used, by the node it ends on: 0 exactly where no word ends, at least 1 where
// one does (a dictionary line without a count counts one). And for every node the sum of the counts of
// the words at and below it, so that how likely each next letter is can be read off a node's children
// at once, without a walk of what lies below them. Both are by node id, like the node pool. Only a
// prediction reads the sums: neither the loader nor an image makes them, MakeSums does, once, in one
// pass over the used nodes (a few milliseconds for the default dictionary), and AddWord keeps them.
constexpr std::uint32_t kMaxWordCount = 0xFFFFFFFFu;  // a larger count, or a sum that would pass it, is this
extern std::uint32_t CountPool[kNodeCapacity];
extern std::uint64_t SumPool[kNodeCapacity];
extern bool SumsMade;  // SumPool holds the sums of the trie as it stands

// Makes the sums, unless they are made.
void MakeSums();
extern std::int32_t LinkBuckets[kBucketCount];  // chain heads: positions in LinkPool, 0 when empty
extern TrieNode* Root;                       // none until LoadDictionary runs
extern std::int32_t NodeCount;               // the id the next node gets: nodes created + 1
extern std::int32_t WordCount;               // distinct words; case does not make a word distinct
extern int DictionaryLinesLeftOut;           // word lines skipped because the pools were full
// A UTF-8 file: the first line with a character code page 1251 lacks, 0 when none. Such a character
// reads as '?', which is no letter, so a word ends before it.
extern int DictionaryUnmappedLine;

// The one shared buffer for a line being read or a word being listed; nothing stays in it between two
// operations.
extern char WordBuf[kWordBufSize];

// parentId × kKeyStride + letter + kKeyOffset, the letter taken as a signed byte; never negative for ids
// in the pools.
constexpr std::int32_t kKeyStride = 300;
constexpr std::int32_t kKeyOffset = 150;
std::int32_t ChildKey(std::int32_t parentId, std::int8_t letter);

TrieNode* FindChild(std::int32_t parentId, int letter);  // none when there is no such edge

// Makes a new child without looking for an existing one; callers use FindChild first. Returns none,
// writing nothing, when the pool is full; callers check the room first, so that is a fault of theirs.
TrieNode* AddNode(std::int32_t parentId, int letter);

// Enters a non-empty word of letters (index 0..33) and marks its end; the case of its first byte sets
// `capital`, the last entry of a word deciding. Its count grows by `count` (at most to kMaxWordCount), and
// so does every sum along its path, when the sums are made. False, with the trie unchanged, when the word is longer than
// kMaxWordLength or its new nodes would not all fit.
bool AddWord(const char* word, std::uint32_t count = 1);

// The count a dictionary line gives the word it starts with, from what follows the word: at least one
// space or tab, then decimal digits, then the line's end or a space or tab. A line without one, or with anything else
// there, counts one, as does a count of 0 (every word of the dictionary is used at least once); a count
// past kMaxWordCount is kMaxWordCount.
std::uint32_t LineCount(const char* afterWord);

// Makes the sums of nodes 1..nodeCount-1 from their counts and links. Needs sound links (TrieCheck.h).
void RebuildSums(std::int32_t nodeCount);

// Creates a fresh root and enters the word of every line of the file: its leading run of letters, from
// its first kMaxWordLength bytes, with the line's count (LineCount); a word on several lines adds them. A missing file reads as empty. Counts lines that did not fit, and
// once the node pool is full every further line with a word, without looking for it in the trie. What
// waits for a load on another thread, or reads an image instead, is DictionaryLoad.h.
void BuildTrieFromText(const char* path);

// For a reader that fills the pools' first entries in bulk, as an image does: the pools readied for it
// (large pages where the system offers them) before, and the pages past entry `used` given back after.
void PreparePoolsForFilling();
void FinishFillingPools(std::int32_t used);

// The bucket of the hash table a key's chain starts in: LinkBuckets[BucketOf(key)].
inline int BucketOf(std::int32_t key) { return key % kBucketCount; }

// Back to the state before any loading: no root, NodeCount 1, WordCount 0, no lines left out. Clears
// only the nodes and buckets that were used.
void ResetTrie();
