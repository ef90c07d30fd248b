#include "TextReader.h"

#include <climits>

namespace {
constexpr int kEndOfText = 0x1A;
constexpr int kCR = '\r';
constexpr int kLF = '\n';

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == kLF || c == '\v' || c == '\f'; }
}  // namespace

TTextReader::TTextReader(const std::string& path) { file_ = std::fopen(path.c_str(), "rb"); }

TTextReader::~TTextReader() {
  if (file_) std::fclose(file_);
}

int TTextReader::Peek() {
  for (;;) {
    if (ended_) return -1;
    if (pos_ == end_) {
      end_ = file_ ? std::fread(buffer_, 1, sizeof buffer_, file_) : 0;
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

bool TTextReader::AtEnd() { return Peek() < 0; }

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
  for (int c = Get(); c >= 0 && c != kLF; c = Get()) {
    if (length + 1 < size)
      buf[length++] = static_cast<char>(c);
    else
      truncated = true;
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
