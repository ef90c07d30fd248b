// The keys the benchmarks' windows are given: the same script for each, made from a layouts file's first
// layout and the keyboard's own grid. Every press is followed by its release.
#pragma once

#include <string>
#include <vector>

struct KeyStep {
  unsigned long keysym;  // X keysym: an arrow or Return
  bool press;
  const char* kind;      // how a report groups it: "arrow", "release", and the kind of a Return
};

// For the screen benchmark: presses that reach and click keys until `enterPresses` Enter presses are made:
// typing short words, erasing, and choosing from the word list. Empty when "set.inf" in the working folder
// has no layout.
std::vector<KeyStep> Script(int enterPresses);

// For the screen-reader benchmark: `words` short words typed, every other one's last letter erased, each
// followed by a space. Each Return's kind says what it clicks: "letter", "erase" or "space". Empty when
// the layouts file at `path` has no layout.
std::vector<KeyStep> ReaderScript(const std::string& path, int words);

// An arrow's or Return's X key name ("Left", "Return"), as the script's readers send it.
const char* KeyName(unsigned long keysym);
