#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "AtomicFile.h"

TFileLock::TFileLock(const std::string& path) : lockPath_(LinkTarget(path) + ".lock") {
  // A holder that ends removes the lock file; one that opened it just before may lock the removed file.
  // The lock counts only when the name still leads to the file locked; otherwise it is tried again.
  for (int tries = 0; tries < 10; ++tries) {
    int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      if (errno == EWOULDBLOCK) state_ = TState::Taken;
      return;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockPath_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      held_ = fd;
      state_ = TState::Held;
      return;
    }
    ::close(fd);
  }
}

TFileLock::~TFileLock() {
  if (held_ < 0) return;
  ::unlink(lockPath_.c_str());  // while still held, so that no one locks the name as it goes
  ::close(static_cast<int>(held_));
}
