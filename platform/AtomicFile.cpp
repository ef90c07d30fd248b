#include "AtomicFile.h"

// What a write asks of the path is the same on every system: a thing that is not a regular file is
// never renamed over, and a link is written through to its target.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error, TClosedFolder closed) {
  return WriteFileAtomically(path, std::vector<std::string_view>{bytes}, error, closed);
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error,
                         TClosedFolder closed) {
  std::string kind = NotReplaceable(path);
  if (!kind.empty()) {
    error = "it is " + kind + ", not a regular file";
    return false;
  }
  return ReplaceRegularFile(LinkTarget(path), pieces, error, closed);
}
