/*
 * Builds a per-user folder path from the environment and creates a path's missing folders, open to
 * their owner alone.
 */
#include "UserFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string UserFolder(const char* variable, const char* underHome) {
  const char* base = std::getenv(variable);
  // A relative value counts as unset.
  if (base && base[0] == '/') return std::string(base) + "/fivekeys";
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) return "";
  return std::string(home) + "/" + underHome + "/fivekeys";
}

bool MakeFolders(const std::string& folder, std::string& error) {
  // "/a/b" makes "/a", then, at npos, the whole path; EEXIST is no failure.
  for (std::size_t at = 1; at != std::string::npos;) {  // the folders on the way, one by one
    at = folder.find('/', at + 1);
    std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}
