#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
std::string Folder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".text.txt.fivekeys-XXXXXX": hidden, and named for the file it stands in for.
std::string TemporaryPrefix(const std::string& path) { return "." + BaseName(path) + ".fivekeys-"; }

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  return WriteFileAtomically(path, std::vector<std::string_view>{bytes}, error);
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error) {
  std::string folder = Folder(path);
  std::string temp = folder + "/" + TemporaryPrefix(path) + "XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int failure = 0;
  for (std::string_view piece : pieces)
    if (!failure && !WriteAll(fd, piece)) failure = errno;
  if (!failure && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && !failure) failure = errno;
  if (!failure && ::rename(name.data(), path.c_str()) != 0) failure = errno;
  if (failure) {
    error = std::strerror(failure);
    ::unlink(name.data());
    return false;
  }
  // The rename is only lasting once the folder that holds the new name is on the disk too.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

int RemoveLeftoverTemporaries(const std::string& path) {
  std::string folder = Folder(path);
  std::string prefix = TemporaryPrefix(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : found) removed += ::unlink((folder + "/" + name).c_str()) == 0;
  return removed;
}
