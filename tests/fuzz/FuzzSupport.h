// What the fuzz targets share: a scratch folder of the process's own, writing an input to a file there
// (the readers read files), the text-mode lines of an input worked out independently of the reader, and
// a check that stops the run when an invariant breaks, so libFuzzer keeps the input as a crash.
#pragma once

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "\n==== invariant broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_REQUIRE(condition) ((condition) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #condition))

// Made on first use and removed when the process exits normally. Held on the heap and never freed, so
// it outlives the exit handler that removes the folder.
inline const std::string& ScratchDir() {
  static const std::string* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fivekeys-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail(__FILE__, __LINE__, "cannot make a scratch folder");
    auto* made = new std::string(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return made;
  }();
  return *dir;
}

inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::string path = ScratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) Fail(__FILE__, __LINE__, "cannot write the input file");
  return path;
}

// The lines a text-mode reader must deliver: CR dropped wherever it stands, 1A ends the data, a line
// ends at LF (not kept), and the last line needs none.
inline std::vector<std::string> TextModeLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes of a line without its LF have been seen
  for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// A data file as the readers must hand it out: the bytes as they stand, or, for a file that begins with
// a UTF-8 byte order mark or is valid UTF-8 (up to a 1A byte) with a byte above 7F, its characters as
// code page 1251 bytes up to the 1A, '?' for each one the code page lacks and for each byte that
// begins none. Worked out with the C library's converter, one character at a time, not with the
// program's decoder.
struct DataFile {
  std::string bytes;
  bool utf8 = false;
  bool bom = false;
  int unmappedLine = 0;  // the line of the first '?' made here; 0: none
};

inline DataFile ReadAsDataFile(const std::uint8_t* data, std::size_t size) {
  DataFile file;
  const std::size_t end = std::find(data, data + size, 0x1A) - data;
  file.bom = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  iconv_t toUtf32 = iconv_open("UTF-32LE", "UTF-8");
  iconv_t toCp1251 = iconv_open("CP1251", "UTF-32LE");
  if (toUtf32 == reinterpret_cast<iconv_t>(-1) || toCp1251 == reinterpret_cast<iconv_t>(-1))
    Fail(__FILE__, __LINE__, "no converter");
  bool valid = true, multiByte = false;
  std::vector<std::uint32_t> codes;  // per input position where a character starts; -1 for a bad byte
  std::vector<std::size_t> lengths;
  for (std::size_t i = file.bom ? 3 : 0; i < end;) {
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data + i));
    std::size_t inLeft = end - i;
    std::uint32_t code = 0;
    char* out = reinterpret_cast<char*>(&code);
    std::size_t outLeft = 4;
    iconv(toUtf32, nullptr, nullptr, nullptr, nullptr);
    iconv(toUtf32, &in, &inLeft, &out, &outLeft);
    std::size_t used = (end - i) - inLeft;
    if (outLeft != 0 || used == 0) {
      valid = false;
      codes.push_back(0xFFFFFFFF);
      lengths.push_back(1);
      i += 1;
    } else {
      multiByte = multiByte || used > 1;
      codes.push_back(code);
      lengths.push_back(used);
      i += used;
    }
  }
  file.utf8 = file.bom || (valid && multiByte);
  if (!file.utf8) {
    file.bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    int line = 1;
    for (std::uint32_t code : codes) {
      char byte = '?';
      bool mapped = false;
      if (code != 0xFFFFFFFF) {
        char* in = reinterpret_cast<char*>(&code);
        std::size_t inLeft = 4, outLeft = 1;
        char* out = &byte;
        iconv(toCp1251, nullptr, nullptr, nullptr, nullptr);
        mapped = iconv(toCp1251, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0;
        if (!mapped) byte = '?';
      }
      if (!mapped && file.unmappedLine == 0) file.unmappedLine = line;
      if (byte == '\n') ++line;
      file.bytes.push_back(byte);
    }
  }
  iconv_close(toUtf32);
  iconv_close(toCp1251);
  return file;
}

// The program's letters, written out here rather than taken from its tables: the 33 Cyrillic letters
// of code page 1251 in both cases (C0..FF, A8 and B8) and the hyphen.
inline bool IsLetterByte(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8 || c == '-'; }
inline bool IsLowerLetterByte(unsigned char c) { return c >= 0xE0 || c == 0xB8; }
inline unsigned char LowerByte(unsigned char c) {
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 0x20);
  return c == 0xA8 ? 0xB8 : c;
}

}  // namespace fuzz
