#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Ansi.h"
#include "Messages.h"

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t(1) << 20;
constexpr std::uint64_t kGigabyte = std::uint64_t(1) << 30;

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

std::string SizeText(std::uint64_t bytes, const char* mega, const char* giga) {
  if (bytes >= kGigabyte && bytes % kGigabyte == 0) return std::to_string(bytes / kGigabyte) + giga;
  return std::to_string(bytes / kMegabyte) + mega;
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

bool IsWrongKind(TFileRefusal refusal) {
  return refusal != TFileRefusal::None && refusal != TFileRefusal::Missing && refusal != TFileRefusal::Unreadable;
}

std::string RefusalText(TFileRefusal refusal, std::uint64_t limit) {
  switch (refusal) {
    case TFileRefusal::None: return "";
    case TFileRefusal::Missing:
    case TFileRefusal::Unreadable: return "файла нет или его нельзя прочитать";
    case TFileRefusal::Folder: return "это не обычный файл, а папка";
    case TFileRefusal::Pipe: return "это не обычный файл, а именованный канал";
    case TFileRefusal::Device: return "это не обычный файл, а устройство";
    case TFileRefusal::Socket: return "это не обычный файл, а сокет";
    case TFileRefusal::TooLarge: return "файл больше " + SizeText(limit, " МБ", " ГБ");
  }
  return "";
}

std::string RefusalTextEnglish(TFileRefusal refusal, std::uint64_t limit) {
  switch (refusal) {
    case TFileRefusal::None: return "";
    case TFileRefusal::Missing:
    case TFileRefusal::Unreadable: return Tr("the file cannot be read");
    case TFileRefusal::Folder: return Tr("not a regular file but a folder");
    case TFileRefusal::Pipe: return Tr("not a regular file but a named pipe");
    case TFileRefusal::Device: return Tr("not a regular file but a device");
    case TFileRefusal::Socket: return Tr("not a regular file but a socket");
    case TFileRefusal::TooLarge: return Fill(Tr("the file is larger than %1"), {SizeText(limit, " MB", " GB")});
  }
  return "";
}

AnsiString RefusedFileMessage(const std::string& path, TFileRefusal refusal, std::uint64_t limit) {
  return Ansi("Файл ") + path + ": " + Ansi(RefusalText(refusal, limit)) + Ansi("; он не прочитан.");
}
