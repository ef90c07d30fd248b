#include "Alphabet.h"

// Code page 1251 bytes: а..е, ё, ж..я, then А..Е, Ё, Ж..Я.
const unsigned char Alphabet[kAlphabetLength] = {
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xB8, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xA8, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
};

std::int32_t LetterIndexTable[kTableLength];
std::uint8_t IndexLetterTable[kTableLength];

void BuildAlphabet() {
  // Filled once: the window's start-up builds the alphabet again while the dictionary may still be
  // loading on another thread, reading these tables.
  static bool built = false;
  if (built) return;
  built = true;
  for (int i = 0; i < kTableLength; ++i) {
    IndexLetterTable[i] = 255;
    LetterIndexTable[i] = -1;
  }
  for (int i = 0; i < kLetterCount; ++i) {
    LetterIndexTable[Alphabet[i]] = i;
    IndexLetterTable[i] = Alphabet[i];
  }
  for (int i = kLetterCount; i < kAlphabetLength; ++i) LetterIndexTable[Alphabet[i]] = i - kLetterCount;
  LetterIndexTable[kHyphen] = kHyphenIndex;
  IndexLetterTable[kHyphenIndex] = kHyphen;
}

unsigned char ToLower(unsigned char c) {
  int k = LetterIndex(c);
  return k < 0 || k >= kLetterCount ? c : Alphabet[k];
}

unsigned char ToUpper(unsigned char c) {
  int k = LetterIndex(c);
  return k < 0 || k >= kLetterCount ? c : Alphabet[k + kLetterCount];
}

bool IsLetter(unsigned char c) { return LetterIndex(c) != -1; }
