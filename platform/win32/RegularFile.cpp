#include "RegularFile.h"

#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "Wide.h"

namespace {
// What an open handle names, by the system's file type: a disk file or folder, a pipe, or a character
// device (CON, NUL, a serial port).
TFileRefusal KindOf(HANDLE file, std::uint64_t limit) {
  switch (GetFileType(file)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_PIPE: return TFileRefusal::Pipe;
    default: return TFileRefusal::Device;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return TFileRefusal::Unreadable;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return TFileRefusal::Folder;
  std::uint64_t size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  return size > limit ? TFileRefusal::TooLarge : TFileRefusal::None;
}
}  // namespace

int OpenRegularFile(const std::string& path, std::uint64_t limit, TFileRefusal& refusal) {
  // Others may go on writing, renaming or removing the file while it is read, as on Linux; a folder is
  // opened too (backup semantics), so that it is refused by what it is.
  HANDLE file = CreateFileW(WideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
    refusal = missing ? TFileRefusal::Missing : TFileRefusal::Unreadable;
    return -1;
  }
  refusal = KindOf(file, limit);
  if (refusal != TFileRefusal::None) {
    CloseHandle(file);
    return -1;
  }
  // The C library's descriptor owns the handle from here: closing it closes the handle.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    refusal = TFileRefusal::Unreadable;
  }
  return fd;
}

TFileRefusal CheckRegularFile(const std::string& path, std::uint64_t limit) {
  TFileRefusal refusal = TFileRefusal::None;
  int fd = OpenRegularFile(path, limit, refusal);
  if (fd >= 0) _close(fd);
  return refusal;
}

bool ReadRegularFile(const std::string& path, std::uint64_t limit, std::string& bytes, TFileRefusal& refusal) {
  bytes.clear();
  int fd = OpenRegularFile(path, limit, refusal);
  if (fd < 0) return false;
  std::string chunk(65536, '\0');  // off the stack: a loading thread's is small
  for (;;) {
    int n = _read(fd, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (n < 0) refusal = TFileRefusal::Unreadable;
    if (n <= 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      refusal = TFileRefusal::TooLarge;
      break;
    }
  }
  _close(fd);
  if (refusal != TFileRefusal::None) bytes.clear();
  return refusal == TFileRefusal::None;
}
