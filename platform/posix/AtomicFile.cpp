#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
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

// A folder that takes no new name (its owner lets the file be written, not the folder) leaves the file
// itself as the only place for the text. The new bytes go over the old ones before the file is cut to
// their length, so it is never empty or shorter than either text on the way; a crash in the middle can
// leave the new text's start before the old one's end, which a folder that allows no temporary file
// cannot avoid.
bool WriteInPlace(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int failure = 0;
  off_t length = 0;
  for (std::string_view piece : pieces) {
    if (!failure && !WriteAll(fd, piece)) failure = errno;
    length += static_cast<off_t>(piece.size());
  }
  if (!failure && ::ftruncate(fd, length) != 0) failure = errno;
  if (!failure && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && !failure) failure = errno;
  if (failure) error = std::strerror(failure);
  return failure == 0;
}

// The new file takes the old one's mode, and its owner and group where the process may give them (root,
// or a group the user is in); where it may not, the file becomes the user's, as any replaced file does.
// The owner first: a change of owner may clear mode bits, which the mode then sets again.
void TakeOver(int fd, const struct stat& old) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != ::getegid()) (void)::fchown(fd, -1, old.st_gid);
  ::fchmod(fd, old.st_mode & 07777);
}
}  // namespace

bool ReplaceRegularFile(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error,
                        TClosedFolder closed) {
  struct stat old {};
  bool exists = ::stat(path.c_str(), &old) == 0;
  std::string folder = Folder(path);
  std::string temp = folder + "/" + TemporaryPrefix(path) + "XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EPERM) && closed == TClosedFolder::WriteInPlace)
      return WriteInPlace(path, pieces, error);
    error = std::strerror(errno);
    return false;
  }
  if (exists) TakeOver(fd, old);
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

int RemoveLeftoverTemporaries(const std::string& given) {
  std::string path = LinkTarget(given);  // the temporaries stand beside the file written, the target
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

std::string LinkTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own bound on a chain of links
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    std::string next(target, static_cast<std::size_t>(n));
    at = next[0] == '/' ? next : Folder(at) + "/" + next;
  }
  return at;
}

std::string NotReplaceable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a special file";
}

std::string CreateDatedFile(const std::string& folder, const std::string& stem, const std::string& ext,
                            std::string& error) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string base = folder + "/" + stem + "-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ext;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) {
      error = path + ": " + std::strerror(errno);
      return "";
    }
  }
  error = base + ext + ": every name is taken";
  return "";
}
