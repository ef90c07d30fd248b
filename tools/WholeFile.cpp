/*
 * Reads a file into one string and writes one string to a file, byte for byte in binary mode,
 * turning the failures it detects into CostError.
 */
#include "WholeFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CostError.h"

std::string ReadWholeFile(const std::string& path) {
  std::error_code ec;
  // Linux opens a folder as a stream without complaint, so it is told apart first. A missing path
  // gives false here and fails at the open below.
  if (std::filesystem::is_directory(path, ec)) throw CostError(path + ": a folder, not a file", 1);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CostError(path + ": cannot open the file", 1);
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw CostError(path + ": cannot read the file", 1);
  return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& text, const std::string& what) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw CostError(path + ": cannot write " + what, 1);
}
