// Reads the keyboard layouts file: the number of layouts, their names, and for each layout its
// column count and key string. Reading stops at the first bad item; the layouts read whole before it
// are kept, as if the file had named only those, and `error` says in Russian what was wrong and where.
#pragma once

#include <string>
#include <vector>

#include "System.h"

struct LayoutEntry {
  int cols = 0;
  AnsiString keys;  // one key per byte
  int line = 0;     // the file's line that holds the key string, for messages
};

// A name or key line that was longer than a line may be: its first bytes were kept, the rest dropped.
struct LayoutCut {
  int layout = 0;     // 0-based
  int line = 0;
  bool name = false;  // the layout's name; otherwise its keys
};

struct LayoutFile {
  std::vector<AnsiString> names;    // one per layout in `layouts`
  std::vector<LayoutEntry> layouts;
  std::vector<LayoutCut> cuts;      // of the layouts read, in the file's order
  AnsiString error;                 // empty when the file was read whole and held nothing unreadable;
                                    // after ReadLayoutFile it names every cut line of a kept layout too
  int unmappedLine = 0;             // a UTF-8 file: the first line with a character read as '?'; 0: none
};

constexpr int kLayoutLineSize = 100;  // a name or key line holds at most 99 bytes
constexpr int kMaxKeys = 10000;       // all layouts together; more only freezes the window

// `frameWidth` and `frameHeight` are the keyboard frame's outer size: a layout whose keys would be
// under one pixel on it, with `extraCount` extra command keys, is a bad item too.
LayoutFile ReadLayoutFile(const std::string& path, int frameWidth, int frameHeight, int extraCount = 0);

// The layouts file to build the keyboard from: `path`, unless it gives no layout at all and `installed`
// (the installed program's own file; may be empty) gives at least one. Then it is `installed`, and
// `note` says what was wrong with `path` and which file is used instead; otherwise `note` is empty.
std::string ChooseLayoutFile(const std::string& path, const std::string& installed, int frameWidth,
                             int frameHeight, AnsiString& note, int extraCount = 0);
