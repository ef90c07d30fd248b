#include "TextReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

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
