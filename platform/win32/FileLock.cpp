#include "FileLock.h"

#include <windows.h>

#include "AtomicFile.h"
#include "Wide.h"

namespace {
// A lock file its last holder is removing cannot be opened until it has gone; another try soon finds
// the name free.
constexpr int kTries = 10;
constexpr DWORD kRetryMs = 5;

bool DeletePending(HANDLE file) {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) && info.DeletePending;
}
}  // namespace

// The lock is LockFileEx's on the file's first byte: the system lets go of it when the holder ends
// however it ends, as flock does on Linux, so a lock file a dead program left locks nothing.
TFileLock::TFileLock(const std::string& path) : lockPath_(LinkTarget(path) + ".lock") {
  std::wstring name = WideOf(lockPath_);
  for (int tries = 0; tries < kTries; ++tries) {
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_ACCESS_DENIED || GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return;
      Sleep(kRetryMs);  // being removed, or a folder that takes no new name: the last try says which
      continue;
    }
    OVERLAPPED at{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      DWORD code = GetLastError();
      CloseHandle(file);
      if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) state_ = TState::Taken;
      return;
    }
    if (!DeletePending(file)) {
      held_ = reinterpret_cast<std::intptr_t>(file);
      state_ = TState::Held;
      return;
    }
    CloseHandle(file);  // locked as its holder removed it: the name leads to no file any more
  }
}

TFileLock::~TFileLock() {
  if (held_ == -1) return;
  HANDLE file = reinterpret_cast<HANDLE>(held_);
  // Removed while still held, so that no one locks the name as it goes.
  FILE_DISPOSITION_INFO remove{TRUE};
  SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
  CloseHandle(file);
}
