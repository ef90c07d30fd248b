#include "TextReader.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Ansi.h"
#include "Utf8.h"

namespace {
constexpr int kEndOfText = 0x1A;
constexpr int kCR = '\r';
constexpr int kLF = '\n';
constexpr std::size_t kRawSize = 65536;

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == kLF || c == '\v' || c == '\f'; }

enum class Utf8Scan { NotUtf8, Ended, NeedMore };

// Follows UTF-8 through `size` bytes of a file, up to a 1A byte. `used` is how far it got: all of them,
// or up to a character the bytes cut off, which `atEnd` (nothing follows them) makes a fault.
Utf8Scan ScanUtf8(const unsigned char* bytes, std::size_t size, bool atEnd, std::size_t& used, bool& multiByte) {
  std::size_t i = 0;
  for (; i < size; ++i) {
    if (bytes[i] == kEndOfText) return Utf8Scan::Ended;
    if (bytes[i] < 0x80) continue;
    Utf8Char ch = DecodeUtf8(bytes + i, size - i);
    if (ch.length == 0 || (ch.length < 0 && atEnd)) return Utf8Scan::NotUtf8;
    if (ch.length < 0) break;
    multiByte = true;
    i += static_cast<std::size_t>(ch.length) - 1;
  }
  used = i;
  return atEnd ? Utf8Scan::Ended : Utf8Scan::NeedMore;
}
}  // namespace

TTextReader::TTextReader(const std::string& path, std::uint64_t limit) {
  int fd = OpenRegularFile(path, limit, refusal_);
  if (fd < 0) return;
  file_ = fdopen(fd, "rb");
  if (!file_) {
    close(fd);
    refusal_ = TFileRefusal::Unreadable;
    return;
  }
  ChooseEncoding();
}

// Russian text in code page 1251 is practically never valid UTF-8, and its first letters show it, so the
// first buffer decides such a file and is then used as read. Only a file valid so far is read on.
void TTextReader::ChooseEncoding() {
  end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  std::size_t start = 0;
  if (end_ >= sizeof kUtf8Bom && std::memcmp(buffer_, kUtf8Bom, sizeof kUtf8Bom) == 0) {
    encoding_ = TTextEncoding::Utf8WithBom;
    start = sizeof kUtf8Bom;
  } else {
    bool multiByte = false;
    std::size_t used = 0;
    Utf8Scan scan = ScanUtf8(buffer_, end_, end_ < sizeof buffer_, used, multiByte);
    if (scan == Utf8Scan::NeedMore) {
      raw_ = std::make_unique<unsigned char[]>(kRawSize);
      rawEnd_ = end_ - used;
      std::memcpy(raw_.get(), buffer_ + used, rawEnd_);
      if (!ScanRestIsUtf8(multiByte)) {
        raw_.reset();
        // Back to the bytes after the first buffer, which stays as read.
        if (std::fseek(file_, static_cast<long>(end_), SEEK_SET) != 0) {
          end_ = 0;
          ended_ = true;
        }
        return;
      }
    } else if (scan == Utf8Scan::NotUtf8 || !multiByte) {
      return;
    }
    encoding_ = TTextEncoding::Utf8;
  }
  if (!raw_) raw_ = std::make_unique<unsigned char[]>(kRawSize);
  rawPos_ = rawEnd_ = 0;
  end_ = 0;
  if (std::fseek(file_, static_cast<long>(start), SEEK_SET) != 0) ended_ = true;  // no way back: nothing to read
}

// Reads the file on from the first buffer; raw_ holds the bytes a character cut off at its end.
bool TTextReader::ScanRestIsUtf8(bool multiByte) {
  for (;;) {
    std::size_t kept = rawEnd_;
    std::size_t n = std::fread(raw_.get() + kept, 1, kRawSize - kept, file_);
    std::size_t used = 0;
    Utf8Scan scan = ScanUtf8(raw_.get(), kept + n, n == 0, used, multiByte);
    if (scan == Utf8Scan::NotUtf8) return false;
    if (scan == Utf8Scan::Ended) return multiByte;
    rawEnd_ = kept + n - used;
    std::memmove(raw_.get(), raw_.get() + used, rawEnd_);
  }
}

std::size_t TTextReader::Fill() {
  if (!file_) return 0;
  if (raw_) return Convert();
  return std::fread(buffer_, 1, sizeof buffer_, file_);
}

// One code page byte per character; a character the code page lacks, or a byte that begins none (which
// only a file marked as UTF-8 can hold), becomes '?'.
std::size_t TTextReader::Convert() {
  std::size_t out = 0;
  while (out < sizeof buffer_ && !rawDone_) {
    if (rawEnd_ - rawPos_ < 4 && !rawEof_) FillRaw();
    if (rawPos_ == rawEnd_) {
      rawDone_ = true;
      break;
    }
    Utf8Char ch = DecodeUtf8(raw_.get() + rawPos_, rawEnd_ - rawPos_);
    int byte = ch.length > 0 ? Cp1251Byte(ch.code) : -1;
    rawPos_ += ch.length > 0 ? static_cast<std::size_t>(ch.length) : 1;
    if (byte < 0) {
      byte = '?';
      if (unmappedLine_ == 0) unmappedLine_ = convertedLine_;
    }
    if (byte == kLF) ++convertedLine_;
    if (byte == kEndOfText) rawDone_ = true;  // what follows is no data
    buffer_[out++] = static_cast<unsigned char>(byte);
  }
  return out;
}

void TTextReader::FillRaw() {
  std::size_t rest = rawEnd_ - rawPos_;
  std::memmove(raw_.get(), raw_.get() + rawPos_, rest);
  rawPos_ = 0;
  std::size_t n = std::fread(raw_.get() + rest, 1, kRawSize - rest, file_);
  rawEnd_ = rest + n;
  rawEof_ = n == 0;
}

TTextReader::~TTextReader() {
  if (file_) std::fclose(file_);
}

int TTextReader::Peek() {
  for (;;) {
    if (ended_) return -1;
    if (pos_ == end_) {
      end_ = Fill();
      pos_ = 0;
      if (end_ == 0) {
        ended_ = true;
        return -1;
      }
    }
    int c = buffer_[pos_];
    if (c == kCR) {
      ++pos_;
      continue;
    }
    if (c == kEndOfText) {
      ended_ = true;
      return -1;
    }
    return c;
  }
}

int TTextReader::Get() {
  int c = Peek();
  if (c >= 0) {
    ++pos_;
    if (c == kLF) ++line_;
  }
  return c;
}

bool TTextReader::ReadInt(int& value) {
  while (IsSpace(Peek())) Get();
  bool negative = false;
  if (Peek() == '+' || Peek() == '-') negative = Get() == '-';
  if (Peek() < '0' || Peek() > '9') return false;
  long long magnitude = 0;
  bool overflow = false;
  while (Peek() >= '0' && Peek() <= '9') {
    magnitude = magnitude * 10 + (Get() - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) {
      overflow = true;
      magnitude = static_cast<long long>(INT_MAX) + 1;  // keep consuming digits without overflowing
    }
  }
  long long signedValue = negative ? -magnitude : magnitude;
  if (overflow || signedValue > INT_MAX || signedValue < INT_MIN) return false;
  value = static_cast<int>(signedValue);
  return true;
}

bool TTextReader::ReadChar(char& c) {
  int b = Get();
  if (b < 0) return false;
  c = static_cast<char>(b);
  return true;
}

bool TTextReader::ReadLine(char* buf, std::size_t size, std::size_t& length, bool& truncated) {
  if (Peek() < 0) return false;
  length = 0;
  truncated = false;
  // Copies the buffered bytes up to the next CR, LF or 1A in one go; Peek deals with those and with
  // refilling the buffer. A dictionary is read at start-up, so this loop is most of that start-up.
  while (Peek() >= 0) {
    const unsigned char* from = buffer_ + pos_;
    const unsigned char* to = from;
    const unsigned char* end = buffer_ + end_;
    while (to < end && *to != kLF && *to != kCR && *to != kEndOfText) ++to;
    std::size_t run = static_cast<std::size_t>(to - from);
    std::size_t take = std::min(run, size - 1 - length);
    std::memcpy(buf + length, from, take);
    length += take;
    if (take < run) truncated = true;
    pos_ += run;
    if (to < end && *to == kLF) {
      Get();
      break;
    }
  }
  buf[length] = '\0';
  return true;
}

bool TTextReader::ReadLine(std::string& line) {
  if (Peek() < 0) return false;
  line.clear();
  for (int c = Get(); c >= 0 && c != kLF; c = Get()) line.push_back(static_cast<char>(c));
  return true;
}

AnsiString UnmappedMessage(const std::string& path, int line) {
  return Ansi("Файл ") + path + Ansi(", строка ") + std::to_string(line) +
         Ansi(": знаки, которых нет в кодовой странице 1251, прочитаны как «?».");
}
