#include "Messages.h"

#include <vector>

std::string Fill(const std::string& pattern, std::initializer_list<std::string> args) {
  const std::vector<std::string> given(args);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < given.size()) {
      out += given[static_cast<std::size_t>(next - '1')];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}
