// What the fuzz targets share: a scratch folder of the process's own, writing an input to a file there
// (the readers read files), the text-mode lines of an input worked out independently of the reader, and
// a check that stops the run when an invariant breaks, so libFuzzer keeps the input as a crash.
#pragma once

#include <unistd.h>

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

// The program's letters, written out here rather than taken from its tables: the 33 Cyrillic letters
// of code page 1251 in both cases (C0..FF, A8 and B8) and the hyphen.
inline bool IsLetterByte(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8 || c == '-'; }
inline bool IsLowerLetterByte(unsigned char c) { return c >= 0xE0 || c == 0xB8; }
inline unsigned char LowerByte(unsigned char c) {
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 0x20);
  return c == 0xA8 ? 0xB8 : c;
}

}  // namespace fuzz
