// Which dictionary a benchmark of the trie reads: its first argument, else $FIVEKEYS_DICTIONARY, else
// the one it was built with; false, with a line on stderr naming `program`, when that file is missing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline bool ChooseDictionary(const char* program, int argc, char** argv, std::string& path) {
  if (argc > 1)
    path = argv[1];
  else if (const char* env = std::getenv("FIVEKEYS_DICTIONARY"))
    path = env;
  if (std::filesystem::exists(path)) return true;
  std::fprintf(stderr, "%s: %s not found; make it with scripts/make_dictionary.sh\n", program, path.c_str());
  return false;
}
