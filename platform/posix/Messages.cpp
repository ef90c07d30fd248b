#include "Messages.h"

#include <libintl.h>

#include <clocale>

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
