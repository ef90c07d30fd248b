/*
 * Tests each position in a word against the letters on both sides of it and collects those where a
 * line may end. All letter tests ignore case.
 */
#include "Hyphenation.h"

namespace {

bool IsVowel(QChar c) { return QStringLiteral("аеёиоуыэюя").contains(c.toLower()); }

// Letters that belong to the syllable before them and never begin a line.
bool ClosesSyllable(QChar c) { return QStringLiteral("ьъй").contains(c.toLower()); }

bool IsConsonant(QChar c) {
  QChar l = c.toLower();
  return l >= QChar(u'а') && l <= QChar(u'я') && !IsVowel(l) && !ClosesSyllable(l);
}

bool HasVowel(const QString& word, int from, int to) {
  for (int i = from; i < to; ++i)
    if (IsVowel(word[i])) return true;
  return false;
}

}  // namespace

std::vector<int> SyllableBreaks(const QString& word) {
  std::vector<int> breaks;
  int n = static_cast<int>(word.size());
  // Two letters stay on each side, which also keeps word[i + 1] in range; a word under four
  // letters has no breaks.
  for (int i = 2; i + 2 <= n; ++i) {
    if (!HasVowel(word, 0, i) || !HasVowel(word, i, n)) continue;
    QChar before = word[i - 1], after = word[i];
    // "Прописные" breaks at 3 by this rule and at 6, between "с" and "н", by the next.
    bool afterVowel = (IsVowel(before) || ClosesSyllable(before)) && IsConsonant(after) && IsVowel(word[i + 1]);
    bool betweenConsonants = IsConsonant(before) && IsConsonant(after);
    if (afterVowel || betweenConsonants) breaks.push_back(i);
  }
  return breaks;
}
