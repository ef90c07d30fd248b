#include "AtomicFile.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <random>

#include "Wide.h"

// The Windows form of the same table: the new file is renamed over the old one by MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, which returns only once the rename is on the disk.
// A file keeps its attributes only as far as the rename lets it: the replaced file's own security
// (its folder's, for a new one) is what the new one gets. A read-only file is refused, not replaced.
namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string Folder(const std::string& path) {
  std::size_t slash = LastSeparator(path);
  if (slash == std::string::npos) return ".";
  return slash == 0 || (slash == 2 && path[1] == ':') ? path.substr(0, slash + 1) : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return !folder.empty() && IsSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

// ".text.txt.fivekeys-XXXXXX": named for the file it stands in for, as on Linux.
std::string TemporaryPrefix(const std::string& path) { return "." + BaseName(path) + ".fivekeys-"; }

std::string RandomTail() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 pick{std::random_device{}() ^ static_cast<unsigned>(GetCurrentProcessId())};
  std::string tail(6, 'X');
  for (char& c : tail) c = kLetters[pick() % (sizeof kLetters - 1)];
  return tail;
}

bool WriteAll(HANDLE file, const std::vector<std::string_view>& pieces) {
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      DWORD chunk = piece.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(piece.size()), written = 0;
      if (!WriteFile(file, piece.data(), chunk, &written, nullptr)) return false;
      piece.remove_prefix(written);
    }
  }
  return true;
}

// A folder that takes no new name leaves the file itself as the only place for the text: the new bytes
// over the old ones, then the file cut to their length, as on Linux.
bool WriteInPlace(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error) {
  HANDLE file = CreateFileW(WideOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = SystemMessage(GetLastError());
    return false;
  }
  bool ok = WriteAll(file, pieces) && SetEndOfFile(file) && FlushFileBuffers(file);
  if (!ok) error = SystemMessage(GetLastError());
  CloseHandle(file);
  return ok;
}
}  // namespace

bool ReplaceRegularFile(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error,
                        TClosedFolder closed) {
  std::wstring wide = WideOf(path);
  bool exists = GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  std::string folder = Folder(path), prefix = TemporaryPrefix(path);
  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = ERROR_FILE_EXISTS;
  for (int tries = 0; tries < 100 && code == ERROR_FILE_EXISTS; ++tries) {
    temp = WideOf(Join(folder, prefix + RandomTail()));
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    code = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  }
  if (file == INVALID_HANDLE_VALUE) {
    if (exists && code == ERROR_ACCESS_DENIED && closed == TClosedFolder::WriteInPlace)
      return WriteInPlace(path, pieces, error);
    error = SystemMessage(code);
    return false;
  }
  bool ok = WriteAll(file, pieces) && FlushFileBuffers(file);
  code = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(file);
  if (ok && !MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) {
    error = SystemMessage(code);
    DeleteFileW(temp.c_str());
  }
  return ok;
}

int RemoveLeftoverTemporaries(const std::string& given) {
  std::string path = LinkTarget(given);
  std::string folder = Folder(path), prefix = TemporaryPrefix(path);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideOf(Join(folder, prefix + "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::string> names;
  do {
    std::string name = Utf8Of(found.cFileName);
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  int removed = 0;
  for (const std::string& name : names) removed += DeleteFileW(WideOf(Join(folder, name)).c_str()) != 0;
  return removed;
}

// A symbolic link (or a junction) leads to the file the system opens through it; anything else is
// itself. A link whose target does not exist yet stays the path given.
std::string LinkTarget(const std::string& path) {
  std::wstring wide = WideOf(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring target(32768, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (n == 0 || n >= target.size()) return path;
  target.resize(n);
  if (target.rfind(L"\\\\?\\UNC\\", 0) == 0) target = L"\\\\" + target.substr(8);
  else if (target.rfind(L"\\\\?\\", 0) == 0) target = target.substr(4);
  return Utf8Of(target);
}

std::string NotReplaceable(const std::string& path) {
  std::wstring wide = WideOf(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "a folder";
  // A device name (NUL, CON, COM1) has no attributes of a file; what it is, its handle says.
  HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  DWORD type = GetFileType(file);
  CloseHandle(file);
  if (type == FILE_TYPE_DISK) return "";
  return type == FILE_TYPE_PIPE ? "a FIFO" : "a device";
}

std::string CreateDatedFile(const std::string& folder, const std::string& stem, const std::string& ext,
                            std::string& error) {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u-%02u%02u%02u", local.wYear, local.wMonth, local.wDay,
                local.wHour, local.wMinute, local.wSecond);
  std::string base = Join(folder, stem + "-" + stamp);
  for (int n = 1; n < 1000; ++n) {
    std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ext;
    HANDLE file = CreateFileW(WideOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS) {
      error = path + ": " + SystemMessage(code);
      return "";
    }
  }
  error = base + ext + ": every name is taken";
  return "";
}
