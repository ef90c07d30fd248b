// The completion listing: fills a list with up to 100 dictionary words that begin with a prefix, in
// alphabetical order (ё right after е, the hyphen after я), each word before its extensions and each
// with the dictionary's case of its first letter. Needs BuildAlphabet and LoadDictionary to have run;
// ListedCount, NodesEntered and WordBuf only mean something during one listing.
#pragma once

#include <cstdint>

#include "Strings.h"
#include "System.h"

struct TrieNode;

constexpr int kListLimit = 100;

extern std::int32_t ListedCount;  // words added by the listing under way
extern int NodesEntered;          // nodes entered by the last listing, for measuring

// Replaces the list's items with the completions of prefix. A prefix with a non-letter, or that no
// word begins with, leaves the list empty.
void ShowCompletions(const AnsiString& prefix, TStrings* list);

// Adds the words at and below node, while the limit allows. WordBuf[0..depth-1] must hold the path to
// node. Walks with a stack of its own, so the depth of the trie never threatens the call stack.
void ListWords(TrieNode* node, int depth, TStrings* list);

// What may come next after a word's first letters: each letter some dictionary word goes on with, weighed
// by the counts of the words below it, and the word's end (a space) weighed by the prefix's own count
// when it is a word. Heaviest first; of equal weights the letters in the alphabet's order, then the
// word's end. The empty prefix (a word's start) offers only letters.
struct NextChoice {
  unsigned char ch;     // a lower-case letter, or ' ' for the word's end
  std::uint64_t weight; // never 0
};
constexpr int kNextChoiceLimit = 35;  // every letter and the word's end

// Writes the choices after `prefix` to `out` (room for kNextChoiceLimit) and returns how many; 0 when the
// prefix holds a non-letter or no word begins with it. A prefix's case does not matter. The first call
// after a load makes the sums (MakeSums).
int NextChoices(const AnsiString& prefix, NextChoice* out);
