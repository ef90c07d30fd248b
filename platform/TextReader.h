// Reads a data file by the old text-mode rules: every CR byte is dropped wherever it stands, a 1A byte
// ends the data, and a line ends at LF (not stored; the last line needs none). A missing or unreadable
// file reads as empty. The readers never write past the buffer they are given.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class TTextReader {
 public:
  explicit TTextReader(const std::string& path);
  ~TTextReader();
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  // Skips white space, reads an optional sign and decimal digits; the byte after them stays unread.
  // False when there are no digits or the value does not fit an int; `value` is then left alone.
  bool ReadInt(int& value);

  // Reads one byte; false at the end of the data.
  bool ReadChar(char& c);

  // Reads one line into `buf` (capacity `size`, at least 1), zero-terminated. A line that does not fit
  // keeps its first size-1 bytes, sets `truncated` and skips the rest of that line.
  // False at the end of the data, with the buffer left as it was.
  bool ReadLine(char* buf, std::size_t size, std::size_t& length, bool& truncated);

  // Reads one whole line, however long. False at the end of the data.
  bool ReadLine(std::string& line);

  // The 1-based number of the line the next byte belongs to; for error messages.
  int LineNumber() const { return line_; }

  bool Opened() const { return file_ != nullptr; }

 private:
  int Peek();  // next byte as 0..255, or -1 at the end; CR bytes never show
  int Get();

  std::FILE* file_ = nullptr;
  unsigned char buffer_[65536];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;  // a 1A byte or the end of the file was met
  int line_ = 1;
};
