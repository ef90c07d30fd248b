#include "Completion.h"

#include <algorithm>
#include <cassert>

#include "Alphabet.h"
#include "Trie.h"

std::int32_t ListedCount = 0;
int NodesEntered = 0;

namespace {
// One level of the walk: a node and the next letter index to probe below it.
struct Frame {
  TrieNode* node;
  int nextLetter;
};

// Frame i stands for the node i levels below where the listing started; no path is longer than a word.
Frame Stack[kWordBufSize];

// Follows prefix from the root, writing it to WordBuf in lower case. None when it leaves the trie.
TrieNode* FindPrefix(const AnsiString& prefix, int& depth) {
  TrieNode* node = Root;
  depth = 0;
  for (char c : prefix) {
    if (!node) return nullptr;
    int letter = LetterIndex(static_cast<unsigned char>(c));
    if (letter == -1 || depth >= kMaxWordLength) return nullptr;
    node = FindChild(node->id, letter);
    if (!node) return nullptr;
    WordBuf[depth++] = static_cast<char>(ToLower(static_cast<unsigned char>(c)));
  }
  return node;
}

// Lists the node's own word, if it ends one. False once the limit is reached.
bool Enter(const TrieNode* node, int depth, TStrings* list) {
  ++NodesEntered;
  if (!node->isWord) return true;
  unsigned char first = static_cast<unsigned char>(WordBuf[0]);
  WordBuf[0] = static_cast<char>(node->capital ? ToUpper(first) : ToLower(first));
  WordBuf[depth] = '\0';
  list->Add(AnsiString(WordBuf, static_cast<std::size_t>(depth)));
  return ++ListedCount < kListLimit;
}

// The frame's next child in letter order, or none when every letter its children may have was probed.
TrieNode* NextChild(Frame& frame, int& letter) {
  while (frame.nextLetter < frame.node->childEnd) {
    letter = frame.nextLetter++;
    if (TrieNode* child = FindChild(frame.node->id, letter)) return child;
  }
  return nullptr;
}
}  // namespace

void ListWords(TrieNode* node, int depth, TStrings* list) {
  if (ListedCount >= kListLimit || !node) return;
  assert(depth >= 0 && depth <= kMaxWordLength);
  if (depth < 0 || depth > kMaxWordLength || !Enter(node, depth, list)) return;
  int top = 0;
  Stack[0] = Frame{node, node->childLow};
  while (top >= 0) {
    int letter = 0;
    TrieNode* child = NextChild(Stack[top], letter);
    if (!child) {
      --top;
      continue;
    }
    int childDepth = depth + top + 1;
    assert(childDepth <= kMaxWordLength && "AddWord stores no word that long");
    if (childDepth > kMaxWordLength) continue;
    WordBuf[childDepth - 1] = static_cast<char>(IndexLetter(static_cast<unsigned char>(letter)));
    if (!Enter(child, childDepth, list)) return;
    Stack[++top] = Frame{child, child->childLow};
  }
}

void ShowCompletions(const AnsiString& prefix, TStrings* list) {
  list->Clear();
  int depth = 0;
  TrieNode* node = FindPrefix(prefix, depth);
  ListedCount = 0;
  NodesEntered = 0;
  ListWords(node, depth, list);
}

int NextChoices(const AnsiString& prefix, NextChoice* out) {
  int depth = 0;
  TrieNode* node = FindPrefix(prefix, depth);
  if (!node) return 0;
  MakeSums();
  int n = 0;
  for (int letter = node->childLow; letter < node->childEnd; ++letter)
    if (const TrieNode* child = FindChild(node->id, letter))
      out[n++] = NextChoice{static_cast<unsigned char>(IndexLetter(static_cast<unsigned char>(letter))), SumPool[child->id]};
  if (node->isWord && node != Root) out[n++] = NextChoice{' ', CountPool[node->id]};
  // Stable: the letters were added in the alphabet's order and the word's end after them.
  std::stable_sort(out, out + n, [](const NextChoice& a, const NextChoice& b) { return a.weight > b.weight; });
  return n;
}
