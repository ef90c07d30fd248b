#include "TextHistory.h"

#include "AppendFile.h"
#include "AtomicFile.h"

std::string HistoryPath(const std::string& kept, std::string& error) {
  if (kept.empty()) return DataFolderPlace("history.txt", error);
  const std::string target = LinkTarget(kept);
  const std::size_t slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = target.rfind('.');
  // "text.txt" → "text.history.txt"; a name with no extension (or only a leading dot) gets one.
  if (dot == std::string::npos || dot <= nameStart) return target + ".history.txt";
  return target.substr(0, dot) + ".history" + target.substr(dot);
}

std::string HistoryEntry(const AnsiString& text, const AnsiString& what, std::time_t when, TextFormat format) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%d.%m.%Y %H:%M:%S", &local);
  AnsiString entry = "--- " + AnsiString(stamp) + " \xB7 " + what + " ---\r\n" + text;
  // The text's last line is ended, then one empty line parts it from the next entry.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) entry += "\r\n";
  entry += "\r\n";
  // A mark of the encoding belongs at the file's start only, not before every entry.
  if (format.encoding == TTextEncoding::Utf8WithBom) format.encoding = TTextEncoding::Utf8;
  return FileBytes(entry, format);
}

bool AppendToHistory(const std::string& path, const AnsiString& text, const AnsiString& what, TextFormat format,
                     std::string& error) {
  return AppendToFile(path, HistoryEntry(text, what, std::time(nullptr), format), error);
}
