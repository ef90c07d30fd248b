#include "DataFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kDataFiles[] = {"set.inf", "dictionary.txt", "text.txt"};

std::string InstalledFolder;  // the last folder ChooseDataFolder was given that exists

// Present in any form, a dangling link or a folder included: the user put something by that name here.
// A name that cannot be checked (an unsearchable folder) has type `none`, so it counts as there too.
bool Present(const char* name) {
  std::error_code ec;
  return fs::symlink_status(name, ec).type() != fs::file_type::not_found;
}

}  // namespace

bool ChooseDataFolder(const std::string& installedFolder) {
  std::error_code ec;
  bool exists = !installedFolder.empty() && fs::is_directory(installedFolder, ec);
  InstalledFolder = exists ? fs::absolute(installedFolder, ec).string() : std::string();
  for (const char* name : kDataFiles)
    if (Present(name)) return false;
  if (!exists) return false;
  fs::current_path(installedFolder, ec);
  return !ec;
}

std::string InstalledLayoutFile() {
  return InstalledFolder.empty() ? std::string() : (fs::path(InstalledFolder) / "set.inf").string();
}
