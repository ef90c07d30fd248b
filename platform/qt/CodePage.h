// CP1251 bytes <-> UTF-16 for what Qt shows, and byte positions <-> Qt text positions.
// Every byte maps to exactly one UTF-16 unit; a CR LF pair is one Qt paragraph break.
#pragma once

#include <QString>
#include <vector>

#include "System.h"

QString FromAnsi(const AnsiString& text);       // a CR LF pair or a lone CR or LF becomes '\n'
QString FromAnsiLine(const AnsiString& text);   // for captions: a lone LF stays a line break

// Byte and Qt positions of one text; rebuilt from the bytes whenever they change.
class TPositionMap {
 public:
  void Reset(const AnsiString& text);
  int ToQt(int byte) const;
  int ToByte(int qt) const;

 private:
  std::vector<int> pairs_;  // byte index of the CR of each CR LF pair, ascending
  int size_ = 0;
};
