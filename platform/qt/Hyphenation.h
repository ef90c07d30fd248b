// Where a Russian word may be broken over two lines with a hyphen, by a small syllable rule: after a
// vowel before a consonant and a vowel ("Про-пис-ные"), or between two consonants ("Строч-ные"). Each
// side keeps a vowel and at least two letters, and no line starts with "ь", "ъ" or "й".
#pragma once

#include <QString>

#include <vector>

// The positions (counted in characters) before which `word` may break, from the first to the last.
std::vector<int> SyllableBreaks(const QString& word);
