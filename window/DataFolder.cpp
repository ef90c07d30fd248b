#include "DataFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kDataFiles[] = {"set.inf", "dictionary.txt", "text.txt"};

// Present in any form, a dangling link or a folder included: the user put something by that name here.
// A name that cannot be checked (an unsearchable folder) has type `none`, so it counts as there too.
bool Present(const char* name) {
  std::error_code ec;
  return fs::symlink_status(name, ec).type() != fs::file_type::not_found;
}

}  // namespace

bool ChooseDataFolder(const std::string& installedFolder) {
  for (const char* name : kDataFiles)
    if (Present(name)) return false;
  std::error_code ec;
  if (installedFolder.empty() || !fs::is_directory(installedFolder, ec)) return false;
  fs::current_path(installedFolder, ec);
  return !ec;
}
