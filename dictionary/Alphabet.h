// The letters of the program: 33 Cyrillic letters of code page 1251 in both cases, plus the hyphen,
// which counts as a letter without case. Two lookup tables turn a byte into its letter index
// (0..32 letters, 33 hyphen, -1 anything else) and an index back into its lower-case byte.
// BuildAlphabet fills them once at start-up (a second call writes nothing); nothing else writes them,
// and until then they hold zeros.
#pragma once

#include <cstdint>

constexpr int kAlphabetLength = 66;   // 33 lower-case letters, then the same 33 in upper case
constexpr int kLetterCount = 33;      // letters with case; the hyphen comes after them
constexpr int kHyphenIndex = 33;
constexpr int kLetterIndexCount = 34; // every index a trie edge can carry: 0..33
constexpr int kTableLength = 261;     // BuildAlphabet sets 0..260; lookups use 0..255 only
constexpr unsigned char kHyphen = 0x2D;

// Lower case at 0..32, upper case at 33..65, alphabetical with ё right after е.
extern const unsigned char Alphabet[kAlphabetLength];

extern std::int32_t LetterIndexTable[kTableLength];  // byte -> letter index, -1 for a non-letter
extern std::uint8_t IndexLetterTable[kTableLength];  // letter index -> lower-case byte, 255 past 33

void BuildAlphabet();

// Every byte is taken as unsigned, so 80..FF index the upper half of a table.
// Inline: the loader asks for every byte of the dictionary.
inline int LetterIndex(unsigned char c) { return LetterIndexTable[c]; }
inline unsigned char IndexLetter(unsigned char i) { return IndexLetterTable[i]; }
unsigned char ToLower(unsigned char c);  // non-letters and the hyphen come back unchanged
unsigned char ToUpper(unsigned char c);
bool IsLetter(unsigned char c);
