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

std::string KeyLineFile(const KeyLine& line) {
  BuildAlphabet();  // the case tables; building them again changes nothing
  return LayoutFileText(CaseLayouts(line.keys, UpperCase(line.keys), line.cols));
}
