#include "AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
bool Failed(const std::string& path, std::string& error) {
  error = path + ": " + std::strerror(errno);
  return false;
}
}  // namespace

bool AppendToFile(const std::string& path, const std::string& bytes, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }
  // Not blocking: a FIFO put there meanwhile would otherwise hold the window in open().
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return Failed(path, error);
  if (::fstat(fd, &st) != 0) {
    Failed(path, error);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + ": not a regular file";
    return false;
  }
  const off_t before = st.st_size;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      Failed(path, error);
      // Half a record would read as a whole one: the file goes back to what it held.
      if (::ftruncate(fd, before) != 0) error += " (and the part written could not be taken back)";
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fdatasync(fd) != 0) {
    Failed(path, error);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) return Failed(path, error);
  return true;
}
