#include "UserFolders.h"

#include <windows.h>

#include <cwchar>

#include "Wide.h"

namespace {
std::string Variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? Utf8Of(value) : std::string();
}

// "C:\…", "C:/…" or "\\server\…": a path that does not depend on the current drive or folder.
bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[0] == path[1];
}
}  // namespace

// Windows keeps a user's settings and texts under %APPDATA% (roaming with the user) and what can be made
// again (the trie's image) under %LOCALAPPDATA%; the XDG variable, when it names an absolute path,
// still comes first, so that a test or a portable set-up can put everything elsewhere.
std::string UserFolder(const char* variable, const char* underHome) {
  std::string base = Variable(WideOf(variable).c_str());
  if (IsAbsolute(base)) return base + "\\fivekeys";
  bool cache = std::string(variable) == "XDG_CACHE_HOME";
  base = Variable(cache ? L"LOCALAPPDATA" : L"APPDATA");
  if (!IsAbsolute(base)) base = Variable(L"APPDATA");
  if (!IsAbsolute(base)) return "";
  return base + "\\fivekeys";
}

bool MakeFolders(const std::string& folder, std::string& error) {
  // The folders on the way, one by one, past the drive ("C:\") or the share ("\\server\share\").
  std::size_t at = folder.find_first_of("\\/", folder.size() > 2 && folder[1] == ':' ? 3 : 0);
  if (folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') && folder[0] == folder[1]) {
    at = folder.find_first_of("\\/", 2);                           // after the server
    if (at != std::string::npos) at = folder.find_first_of("\\/", at + 1);  // after the share
  }
  for (;;) {
    std::string part = folder.substr(0, at);
    if (!part.empty() && !CreateDirectoryW(WideOf(part).c_str(), nullptr)) {
      DWORD code = GetLastError();
      if (code != ERROR_ALREADY_EXISTS && code != ERROR_ACCESS_DENIED) {
        error = part + ": " + SystemMessage(code);
        return false;
      }
      // A drive's root answers "access denied"; what counts is that a folder stands there.
      DWORD attributes = GetFileAttributesW(WideOf(part).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = part + ": " + SystemMessage(code == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : code);
        return false;
      }
    }
    if (at == std::string::npos) return true;
    at = folder.find_first_of("\\/", at + 1);
  }
}
