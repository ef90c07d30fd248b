/*
 * Turns a set of layouts into the text of a layouts file, and builds the two-layout set for one
 * key line. Names, key strings and the title line pass through Line, which asserts what the reader
 * needs.
 */
#include "LayoutWriter.h"

#include <cassert>

#include "Ansi.h"
#include "Grid.h"

namespace {
// A name or a key string as one line of the file.
std::string Line(const AnsiString& text) {
  assert(text.size() < static_cast<std::size_t>(kLayoutLineSize));
  // The length 3 is given because the literal holds a zero byte, at which the string would
  // otherwise end.
  assert(text.find_first_of(std::string("\r\n\0", 3)) == AnsiString::npos);
  return text + "\n";
}
}  // namespace

std::string LayoutFileText(const LayoutFile& file) {
  assert(file.names.size() == file.layouts.size());
  std::string text = std::to_string(file.layouts.size()) + "\n";
  for (const AnsiString& name : file.names) text += Line(name);
  for (const LayoutEntry& layout : file.layouts) {
    assert(layout.cols >= 1);
    text += std::to_string(layout.cols) + "\n" + Line(layout.keys);
  }
  // The key and " = " count towards the 99 bytes too.
  if (!file.title.empty()) text += Line(std::string(kTitleKey) + " = " + file.title);
  return text;
}

LayoutFile CaseLayouts(const AnsiString& small, const AnsiString& capitals, int cols) {
  static_assert(kCapitalsLayout == 1, "the capitals follow the small letters, the layout the cursor starts on");
  LayoutFile file;
  file.names = {Ansi("Строчные"), Ansi("Прописные")};
  file.layouts = {LayoutEntry{cols, small}, LayoutEntry{cols, capitals}};
  return file;
}
