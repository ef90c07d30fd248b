// Reads a data file by the old text-mode rules: every CR byte is dropped wherever it stands, a 1A byte
// ends the data, and a line ends at LF (not stored; the last line needs none). A missing or unreadable
// file reads as empty, and so does one that is no regular file or is over the limit (RegularFile.h):
// nothing is waited on or read from those, and Refusal() says why. The readers never write past the
// buffer they are given.
// A file that begins with a UTF-8 byte order mark, or is valid UTF-8 with at least one multi-byte
// character, is read as UTF-8 and handed out as code page 1251 bytes like any other; a character the
// code page lacks reads as '?'. Every other file is read byte for byte, as it always was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "RegularFile.h"
#include "System.h"

enum class TTextEncoding {
  Cp1251,      // bytes as they stand
  Utf8,        // valid UTF-8 with no byte order mark
  Utf8WithBom,
};

class TTextReader {
 public:
  explicit TTextReader(const std::string& path, std::uint64_t limit = kDataFileLimit);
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
  // Why the file was not opened; None when it was.
  TFileRefusal Refusal() const { return refusal_; }

  TTextEncoding Encoding() const { return encoding_; }

  // The 1-based line of the first character read as '?' because code page 1251 lacks it (or, after a
  // byte order mark, because it was no UTF-8), counted in the data converted so far; 0 when none.
  // The conversion runs ahead of the readers by up to a buffer, and a reader that reaches the end of the
  // data has seen it all.
  int FirstUnmappedLine() const { return unmappedLine_; }

 private:
  int Peek();  // next byte as 0..255, or -1 at the end; CR bytes never show
  int Get();
  void ChooseEncoding();
  bool ScanRestIsUtf8(bool multiByteSeen);
  std::size_t Fill();       // the next bytes of the data into buffer_; 0 at the end
  std::size_t Convert();    // the UTF-8 path of Fill
  void FillRaw();           // moves the unconverted tail to the front of raw_ and reads behind it

  std::FILE* file_ = nullptr;
  TFileRefusal refusal_ = TFileRefusal::None;
  unsigned char buffer_[65536];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;  // a 1A byte or the end of the file was met
  int line_ = 1;

  TTextEncoding encoding_ = TTextEncoding::Cp1251;
  int unmappedLine_ = 0;
  // The UTF-8 path only: the file's bytes not yet converted, and the line the conversion is on.
  std::unique_ptr<unsigned char[]> raw_;
  std::size_t rawPos_ = 0;
  std::size_t rawEnd_ = 0;
  bool rawEof_ = false;   // the file has nothing more
  bool rawDone_ = false;  // the conversion met a 1A byte or the end of the file
  int convertedLine_ = 1;
};

// The one message for a file that held characters the code page lacks: the file and the first such line.
AnsiString UnmappedMessage(const std::string& path, int line);
