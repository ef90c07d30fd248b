// Learning the user's words: every dictionary word the user types (ended by a space, a mark or a line
// break) or takes from the list counts one more, so that the prediction comes to follow what this user
// writes. A word the dictionary lacks is never learnt: learning changes how likely a word is, never
// which words there are. What was learnt is kept in a file of the user's data folder, one "word count"
// line each (UTF-8, LF), and added to the dictionary's counts at the next start. Nothing else reads or
// sends it; removing the file (or --forget) starts afresh.
//
//   the file at the start                   | what happens
//   ----------------------------------------|------------------------------------------------------
//   missing                                 | learning starts afresh, silently
//   every line "word count" (count >= 1)    | each count added to its word; words the dictionary
//                                           | lacks are dropped
//   a line of any other form, a count of 0  | starts afresh, said once: the next write (at the
//   too large, unreadable                   | latest the end's) replaces it, learnt words or none
//   a folder, a FIFO, a device              | starts afresh, said once; never replaced, so nothing
//                                           | is kept this time
//
// The file is written atomically (platform/AtomicFile.h), after a change at most once every `delay`
// ms, and at the end (Flush). Times come from outside (TClock), so a test passes its own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "System.h"
#include "Timer.h"

// A learnt file larger than this is no file of ours: a million words take about 20 MB.
constexpr std::uint64_t kLearntLimit = std::uint64_t(64) << 20;
// The file's name in the user's data folder (DataFolderPlace).
constexpr const char* kLearntFileName = "learnt-counts.txt";

// Learnt counts by word: lower-case, code page 1251.
using TLearntCounts = std::map<AnsiString, std::uint32_t>;

// The counts a learnt file's bytes hold; false, with the first bad line (from 1), when any line is not
// "word count" (a word of letters, one space or tab, decimal digits, count >= 1). An empty last line is
// no line. A count past kMaxWordCount is kMaxWordCount, as is a word's total over several lines.
bool ParseLearnt(const std::string& utf8, TLearntCounts& counts, int& badLine);
// The file's bytes for `counts`: one "word count" line each, UTF-8, LF, in the map's order.
std::string LearntBytes(const TLearntCounts& counts);

// Adds `n` to the count of a dictionary word (any case), at most up to kMaxWordCount, and what it
// added to every sum along its path when the sums are made. False, changing nothing, when the
// dictionary holds no such word. Needs the dictionary loaded.
bool CountWord(const AnsiString& word, std::uint32_t n);

// The word that the byte before `caret` ends, when that byte ends a word (EndsWord) and letters stand
// before it (a CR LF break counts as one); empty otherwise. `end` is where the word ends.
AnsiString EndedWord(const AnsiString& text, int caret, int& end);

class TLearnt {
 public:
  TLearnt(std::string path, int delay) : path_(std::move(path)), delay_(delay) {}

  // Reads the file and adds its counts to the dictionary's, once the loader is done with the trie
  // (FinishLoadingDictionary: its image holds the dictionary's counts alone). What to say once (code page 1251) when the
  // file could not be used and learning starts afresh; empty otherwise.
  AnsiString Start();
  // A word ended at `end` of the text, typed or taken from the list: counts one more when it is a
  // dictionary word and not the word last counted at that place (taking a word from the list and then
  // typing the space after it is one use of it, as is erasing a space and typing it again). Whether it
  // counted.
  bool Learn(const AnsiString& word, int end, TClock now);

  void Tick(TClock now);  // writes what is due by `now`
  std::optional<TClock> Due() const { return due_; }
  bool Flush(TClock now);  // writes now whatever waits; whether the file holds what was learnt
  // What to tell the user, once, when writing has just started failing; empty otherwise (UTF-8).
  std::string TakeProblem() { return std::exchange(problem_, {}); }
  const TLearntCounts& Counts() const { return counts_; }
  const std::string& Path() const { return path_; }

  static constexpr int kRetryAfter = 5000;  // ms between tries while the file cannot be written

 private:
  bool Write(TClock now);

  std::string path_;
  int delay_;
  bool keep_ = true;  // false: the path names what is never replaced
  TLearntCounts counts_;
  bool dirty_ = false;
  bool failing_ = false;
  std::optional<TClock> lastWrite_;
  std::optional<TClock> due_;
  std::string problem_;
  AnsiString lastWord_;
  int lastEnd_ = -1;
};

// --forget: removes the learnt file at `path`. False, with why (UTF-8), when it is there and could not
// be removed; a missing file is forgotten already.
bool ForgetLearnt(const std::string& path, std::string& error);
