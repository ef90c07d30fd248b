#include "TextSaver.h"

#include <algorithm>
#include <fstream>

#include "Ansi.h"
#include "AtomicFile.h"
#include "UserFolders.h"

TextFormat FormatOf(const std::string& path, TTextEncoding encoding) {
  TextFormat format{encoding, false};
  std::ifstream in(path, std::ios::binary);
  char buffer[65536];
  in.read(buffer, sizeof buffer);
  std::string head(buffer, static_cast<std::size_t>(in.gcount()));
  std::size_t lf = head.find('\n');
  format.crlf = lf != std::string::npos && lf > 0 && head[lf - 1] == '\r';
  return format;
}

namespace {
// A CR LF pair is one line end; a lone CR or LF stays the byte it is. One pass over the text: taking
// each CR out where it stands moved the whole rest of the text every time.
AnsiString WithLfLineEnds(const AnsiString& text) {
  AnsiString lines;
  lines.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != AnsiString::npos; from = at + 2) {
    lines.append(text, from, at - from);
    lines += '\n';
  }
  lines.append(text, from, AnsiString::npos);
  return lines;
}
}  // namespace

std::string FileBytes(const AnsiString& text, TextFormat format) {
  const AnsiString converted = format.crlf ? AnsiString() : WithLfLineEnds(text);
  const AnsiString& lines = format.crlf ? text : converted;
  switch (format.encoding) {
    case TTextEncoding::Cp1251: return lines;
    case TTextEncoding::Utf8: return Utf8(lines);
    case TTextEncoding::Utf8WithBom: return "\xEF\xBB\xBF" + Utf8(lines);
  }
  return lines;
}

std::string PlainText(const AnsiString& text) { return FileBytes(text, {TTextEncoding::Utf8, false}); }

std::string AutoSavePlace(std::string& error) {
  std::string folder = UserFolder("XDG_DATA_HOME", ".local/share");
  if (folder.empty()) {
    error = "neither XDG_DATA_HOME nor HOME is set";
    return "";
  }
  if (!MakeFolders(folder, error)) return "";
  return folder + "/text.txt";
}

TTextSaver::TTextSaver(std::string path, TextFormat format, int delay, std::function<AnsiString()> text)
    : path_(std::move(path)), format_(format), delay_(delay), text_(std::move(text)) {}

void TTextSaver::Changed(TClock now) {
  dirty_ = true;
  if (due_) return;  // a write is already coming, and it will take this change along
  due_ = lastWrite_ ? std::max(now, *lastWrite_ + delay_) : now;
}

void TTextSaver::Tick(TClock now) {
  if (due_ && now >= *due_) Write(now);
}

void TTextSaver::Flush() {
  if (dirty_) Write(Now());
}

void TTextSaver::Write(TClock now) {
  std::string error;
  lastWrite_ = now;
  if (WriteFileAtomically(path_, FileBytes(text_(), format_), error)) {
    dirty_ = false;
    failing_ = false;
    due_.reset();
    return;
  }
  if (!failing_)
    problem_ = "Текст не сохраняется в файл " + path_ + ": " + error +
               ". Он остаётся в окне; программа пробует сохранить его снова.";
  failing_ = true;
  due_ = now + std::max(delay_, kRetryAfter);
}
