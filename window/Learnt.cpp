/*
 * Adds the user's own word counts to the dictionary trie and carries them from run to run. Start
 * parses the file and feeds each count to CountWord; later EndedWord finds a word just finished,
 * Learn counts it in the trie and in counts_ and sets a due time, and Tick or Flush has Write save
 * counts_. counts_ holds learnt counts alone, without the dictionary's, so that a restart does not
 * add those twice. Start must come before the first Learn, because it overwrites entries of
 * counts_ with what it read.
 */
#include "Learnt.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Alphabet.h"
#include "Ansi.h"
#include "DictionaryLoad.h"
#include "AtomicFile.h"
#include "RegularFile.h"
#include "SpokenText.h"
#include "Trie.h"

namespace {
// Adds in 64 bits, so the sum cannot wrap before it is capped.
std::uint32_t AddCapped(std::uint32_t count, std::uint64_t more) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(count) + more, kMaxWordCount));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One line "word count": the word lower-cased into `word`, the count capped.
bool ParseLine(const std::string& line, AnsiString& word, std::uint32_t& count) {
  std::size_t gap = line.find_first_of(" \t");
  // Refuses an empty line, a leading blank, a word with no blank after it and a blank with nothing
  // after it. A second blank fails the digit test below.
  if (gap == 0 || gap == std::string::npos || gap + 1 >= line.size()) return false;
  word = Ansi(std::string_view(line).substr(0, gap));
  for (char& c : word) {
    if (LetterIndex(static_cast<unsigned char>(c)) == -1) return false;
    c = static_cast<char>(ToLower(static_cast<unsigned char>(c)));
  }
  std::uint64_t n = 0;
  for (std::size_t i = gap + 1; i < line.size(); ++i) {
    if (!IsDigit(line[i])) return false;
    // Capping at every digit keeps n small enough that a number of any length cannot overflow.
    n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(line[i] - '0'), kMaxWordCount);
  }
  count = static_cast<std::uint32_t>(n);
  return count > 0;
}
}  // namespace

bool ParseLearnt(const std::string& utf8, TLearntCounts& counts, int& badLine) {
  counts.clear();
  std::size_t at = 0;
  for (int number = 1; at < utf8.size(); ++number) {
    std::size_t end = utf8.find('\n', at);
    if (end == std::string::npos) end = utf8.size();
    std::string line = utf8.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file an editor gave CR LF ends
    // A final line break leaves `at` at the size and ends the loop, while an empty line in the
    // middle is parsed and refused.
    at = end + 1;
    AnsiString word;
    std::uint32_t count = 0;
    if (!ParseLine(line, word, count)) {
      counts.clear();
      badLine = number;
      return false;
    }
    // Lines for the same word add up after lower-casing: "Мама 2" and "мама 3" give 5.
    counts[word] = AddCapped(counts[word], count);
  }
  badLine = 0;
  return true;
}

std::string LearntBytes(const TLearntCounts& counts) {
  std::string bytes;
  for (const auto& [word, count] : counts) bytes += Utf8(word) + ' ' + std::to_string(count) + '\n';
  return bytes;
}

bool CountWord(const AnsiString& word, std::uint32_t n) {
  if (!Root || word.empty()) return false;
  // The path is only collected here; nothing is changed until the word is known to be in the
  // dictionary.
  std::vector<TrieNode*> path{Root};
  for (char c : word) {
    int letter = LetterIndex(static_cast<unsigned char>(c));
    TrieNode* child = letter == -1 ? nullptr : FindChild(path.back()->id, letter);
    if (!child) return false;
    path.push_back(child);
  }
  TrieNode* end = path.back();
  if (!end->isWord) return false;
  std::uint32_t& count = CountPool[end->id];
  // With the count 2 below the maximum and n = 5, `added` is 2. The sums take `added` rather than
  // n, so they grow by just what the count did.
  std::uint32_t added = std::min(n, kMaxWordCount - count);
  count += added;
  if (SumsMade)
    for (TrieNode* node : path) {
      std::uint64_t& sum = SumPool[node->id];
      sum = added > UINT64_MAX - sum ? UINT64_MAX : sum + added;
    }
  return true;
}

AnsiString EndedWord(const AnsiString& text, int caret, int& end) {
  end = -1;
  if (caret <= 0 || caret > static_cast<int>(text.size())) return {};
  auto byte = [&](int i) { return static_cast<unsigned char>(text[static_cast<std::size_t>(i)]); };
  if (!EndsWord(byte(caret - 1))) return {};
  int stop = caret - 1;
  // For "мама\r\n" with the caret at 6, stop goes from 5 to 4, so the word is bytes 0 to 3 and
  // `end` is 4.
  if (byte(stop) == '\n' && stop > 0 && byte(stop - 1) == '\r') --stop;
  int start = stop;
  while (start > 0 && LetterIndex(byte(start - 1)) != -1) --start;
  // No letters before the ending byte, as after a second space: `end` stays -1.
  if (start == stop) return {};
  end = stop;
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start));
}

AnsiString TLearnt::Start() {
  // The image of the dictionary, written on the loader's thread a while after the load, holds the
  // dictionary's own counts: it is written before any count here changes, or the next start would add
  // what was learnt twice (and the thread would read counts as they change).
  FinishLoadingDictionary();
  RemoveLeftoverTemporaries(path_);
  std::string bytes;
  TFileRefusal refusal = TFileRefusal::None;
  if (!ReadRegularFile(path_, kLearntLimit, bytes, refusal)) {
    if (refusal == TFileRefusal::Missing) return {};
    // What cannot be replaced is never written over: what the user put there stays theirs.
    keep_ = refusal == TFileRefusal::TooLarge || refusal == TFileRefusal::Unreadable;
    dirty_ = keep_;  // replaced even when nothing is learnt, so that it is said at one start only
    return Ansi("Файл выученных слов " + path_ + ": " + RefusalText(refusal, kLearntLimit) +
                ". Выученное начинается заново" + (keep_ ? "." : " и в этот раз не сохраняется."));
  }
  // The whole file is parsed before any count is added, so a bad last line leaves the trie as it
  // was.
  TLearntCounts read;
  int badLine = 0;
  if (!ParseLearnt(bytes, read, badLine)) {
    // No due time is set here: the damaged file stays until a learnt word's write or Flush.
    dirty_ = true;
    return Ansi("Файл выученных слов " + path_ + " повреждён (строка " + std::to_string(badLine) +
                "). Выученное начинается заново.");
  }
  // A word the dictionary no longer holds is dropped with the next write.
  for (const auto& [word, count] : read)
    if (CountWord(word, count)) counts_[word] = count;
  return {};
}

bool TLearnt::Learn(const AnsiString& word, int end, TClock now) {
  AnsiString lower = word;
  for (char& c : lower) c = static_cast<char>(ToLower(static_cast<unsigned char>(c)));
  // CountWord comes last because it changes the trie: a repeat at the same place must be turned
  // away before it.
  if (lower.empty() || (lower == lastWord_ && end == lastEnd_) || !CountWord(lower, 1)) return false;
  lastWord_ = lower;
  lastEnd_ = end;
  std::uint32_t& count = counts_[lower];
  count = AddCapped(count, 1);
  dirty_ = true;
  // With a delay of 1000 and the last write at 5000, a word at 5200 is due at 6000 and one at 9000
  // at once. A due time already set is not pushed back by further words, so steady typing cannot
  // put off the write.
  if (!due_) due_ = lastWrite_ ? std::max(now, *lastWrite_ + delay_) : now + delay_;
  return true;
}

void TLearnt::Tick(TClock now) {
  if (due_ && now >= *due_) Write(now);
}

bool TLearnt::Flush(TClock now) { return !dirty_ || Write(now); }

bool TLearnt::Write(TClock now) {
  // Cleared first, so a path that must not be replaced is not retried on every Tick; a failed
  // write sets a new time below.
  due_.reset();
  if (!keep_) return false;
  std::string error;
  if (!WriteFileAtomically(path_, LearntBytes(counts_), error)) {
    // Only the first failure in a row is reported; a successful write clears failing_, so a later
    // failure is told again.
    if (!failing_)
      problem_ = "Выученные слова не сохраняются в файл " + path_ + ": " + error +
                 ". Программа пробует сохранить их снова.";
    failing_ = true;
    due_ = now + std::max(delay_, kRetryAfter);
    return false;
  }
  // Reached only after the file is written. A failure leaves dirty_ set, so Flush tries again.
  dirty_ = false;
  failing_ = false;
  lastWrite_ = now;
  return true;
}

bool ForgetLearnt(const std::string& path, std::string& error) {
  RemoveLeftoverTemporaries(path);
  std::error_code ec;
  // A missing file leaves `ec` clear, so it counts as success.
  std::filesystem::remove(path, ec);
  if (!ec) return true;
  error = ec.message();
  return false;
}
