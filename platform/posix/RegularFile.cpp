#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

TFileRefusal KindOf(const struct stat& st, std::uint64_t limit) {
  if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size) > limit ? TFileRefusal::TooLarge : TFileRefusal::None;
  if (S_ISDIR(st.st_mode)) return TFileRefusal::Folder;
  if (S_ISFIFO(st.st_mode)) return TFileRefusal::Pipe;
  if (S_ISSOCK(st.st_mode)) return TFileRefusal::Socket;
  return TFileRefusal::Device;
}

// open() fails on a socket; a look at the name says what it was.
TFileRefusal WhyNotOpened(const std::string& path, int error) {
  if (error == ENOENT || error == ENOTDIR) return TFileRefusal::Missing;
  struct stat st{};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return KindOf(st, 0);
  return TFileRefusal::Unreadable;
}

}  // namespace

int OpenRegularFile(const std::string& path, std::uint64_t limit, TFileRefusal& refusal) {
  // Non-blocking, so that a pipe is opened and looked at rather than waited on; no terminal is taken
  // over by opening one.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    refusal = WhyNotOpened(path, errno);
    return -1;
  }
  struct stat st{};
  refusal = fstat(fd, &st) == 0 ? KindOf(st, limit) : TFileRefusal::Unreadable;
  if (refusal != TFileRefusal::None) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a regular file reads the same either way
  return fd;
}

TFileRefusal CheckRegularFile(const std::string& path, std::uint64_t limit) {
  TFileRefusal refusal = TFileRefusal::None;
  int fd = OpenRegularFile(path, limit, refusal);
  if (fd >= 0) close(fd);
  return refusal;
}

bool ReadRegularFile(const std::string& path, std::uint64_t limit, std::string& bytes, TFileRefusal& refusal) {
  bytes.clear();
  int fd = OpenRegularFile(path, limit, refusal);
  if (fd < 0) return false;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refusal = TFileRefusal::Unreadable;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      refusal = TFileRefusal::TooLarge;
      break;
    }
  }
  close(fd);
  if (refusal != TFileRefusal::None) bytes.clear();
  return refusal == TFileRefusal::None;
}

