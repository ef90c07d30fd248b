/*
 * Supplies the symbols every key line needs and the example line, and turns a line into layouts
 * file text.
 */
#include "KeyLine.h"

#include "Alphabet.h"
#include "LayoutWriter.h"
#include "Letters.h"

AnsiString KeyLineSymbols() {
  return AnsiString(reinterpret_cast<const char*>(Alphabet), kLetterCount) + "- ";
}

KeyLine ExampleLine() {
  KeyLine line;
  line.keys = KeyLineSymbols();
  line.cols = 11;
  return line;
}

std::string KeyLineFile(const KeyLine& line, const LayoutFile& with) {
  BuildAlphabet();  // the case tables; building them again changes nothing
  LayoutFile file = CaseLayouts(line.keys, UpperCase(line.keys), line.cols);
  // Names and layouts are appended in the same order, so each kept layout stays paired with its
  // name.
  file.names.insert(file.names.end(), with.names.begin(), with.names.end());
  file.layouts.insert(file.layouts.end(), with.layouts.begin(), with.layouts.end());
  return LayoutFileText(file);
}
