#include "AppendFile.h"

#include <windows.h>

#include "Wide.h"

// The Windows form: the file opened for appending only, its kind asked of the handle (a pipe or a
// device is no history), each record written and flushed before the call returns.
namespace {
bool Failed(const std::string& path, std::string& error, HANDLE file = INVALID_HANDLE_VALUE) {
  error = path + ": " + SystemMessage(GetLastError());
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return false;
}
}  // namespace

bool AppendToFile(const std::string& path, const std::string& bytes, std::string& error) {
  HANDLE file = CreateFileW(WideOf(path).c_str(), FILE_APPEND_DATA | GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(path, error);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    error = path + ": not a regular file";
    return false;
  }
  LARGE_INTEGER before{};
  if (!GetFileSizeEx(file, &before)) return Failed(path, error, file);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = bytes.size() - done > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size() - done);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      Failed(path, error);
      // Half a record would read as a whole one: the file goes back to what it held.
      FILE_END_OF_FILE_INFO end{before};
      if (!SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end))
        error += " (and the part written could not be taken back)";
      CloseHandle(file);
      return false;
    }
    done += written;
  }
  if (!FlushFileBuffers(file)) return Failed(path, error, file);
  CloseHandle(file);
  return true;
}
