#include "Messages.h"

#include <libintl.h>

#include <clocale>
#include <vector>

namespace {
constexpr const char* kDomain = "fivekeys";
bool Opened = false;
}  // namespace

void OpenMessages(const std::string& folder) {
  // LC_CTYPE too: gettext gives no translation at all in the "C" character type. LC_NUMERIC stays "C",
  // so "1.5" is one and a half under every locale.
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  Opened = true;
}

std::string Tr(const char* english) { return Opened ? dgettext(kDomain, english) : english; }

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
