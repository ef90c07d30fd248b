#include "TextSaver.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Ansi.h"
#include "AtomicFile.h"
#include "Messages.h"
#include "RegularFile.h"
#include "SaveThread.h"
#include "Settings.h"
#include "UserFolders.h"

TextFormat FormatOf(const std::string& path, TTextEncoding encoding) {
  TextFormat format{encoding, false};
  // Only a regular file is looked into: a pipe in its place would hold the start-up for ever.
  TFileRefusal refusal;
  int fd = OpenRegularFile(path, kDataFileLimit, refusal);
  if (fd < 0) return format;
  char buffer[65536];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  std::string head(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
  std::size_t lf = head.find('\n');
  format.crlf = lf != std::string::npos && lf > 0 && head[lf - 1] == '\r';
  return format;
}

TTextEncoding KeptEncoding(TTextEncoding read) {
  return read == TTextEncoding::Utf8WithBom ? read : TTextEncoding::Utf8;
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

std::string DataFolderPlace(const std::string& name, std::string& error) {
  std::string folder = UserFolder("XDG_DATA_HOME", ".local/share");
  if (folder.empty()) {
    error = "neither XDG_DATA_HOME nor HOME is set";
    return "";
  }
  if (!MakeFolders(folder, error)) return "";
  return folder + "/" + name;
}

std::string SavePlace(TSettings& settings) {
  std::string save = settings.Text("save"), problem;
  if (save == "auto") {
    save = DataFolderPlace("text.txt", problem);
    if (save.empty()) settings.AddProblem("--save=auto: " + problem + "; текст не сохраняется.");
    return save;
  }
  if (save.empty()) return save;
  // Through UTF-8 both ways, the names' encoding on every system the program runs on.
  std::error_code ec;
  std::u8string absolute =
      std::filesystem::absolute(std::filesystem::path(std::u8string(save.begin(), save.end())), ec).u8string();
  return ec ? save : std::string(absolute.begin(), absolute.end());
}

std::vector<std::string> RescueFolders() {
  std::vector<std::string> folders;
  std::string folder = UserFolder("XDG_DATA_HOME", ".local/share"), unused;
  if (!folder.empty() && MakeFolders(folder, unused)) folders.push_back(folder);
  const char* temp = std::getenv("TMPDIR");
  folders.push_back(temp && temp[0] == '/' ? temp : "/tmp");
  return folders;
}

namespace {
// "kept.txt" → "kept" and ".txt"; a name without a dot after its first byte has no extension.
std::pair<std::string, std::string> StemAndExtension(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

std::string FileApart(const std::string& path, std::string& error) {
  std::string target = LinkTarget(path);
  auto [stem, ext] = StemAndExtension(target);
  std::string apart = CreateDatedFile(FolderOf(target), stem, ext, error);
  std::string folder = UserFolder("XDG_DATA_HOME", ".local/share"), unused;
  if (apart.empty() && !folder.empty() && MakeFolders(folder, unused)) apart = CreateDatedFile(folder, stem, ext, error);
  return apart;
}

namespace {
// One save, on whichever thread: it reads nothing of the saver's, which the caller's thread may change.
TSaveOutcome SaveText(const std::string& path, TextFormat format, const AnsiString& text, std::uint64_t change) {
  TSaveOutcome outcome;
  outcome.change = change;
  outcome.written = WriteFileAtomically(path, FileBytes(text, format), outcome.error, TClosedFolder::WriteInPlace);
  return outcome;
}
}  // namespace

TTextSaver::TTextSaver(std::string path, TextFormat format, int delay, std::function<AnsiString()> text,
                       TRunOn runOn)
    : path_(std::move(path)), format_(format), delay_(delay), text_(std::move(text)) {
  if (runOn == TRunOn::OwnThread) thread_ = std::make_unique<TSaveThread>();
}

TTextSaver::~TTextSaver() = default;

void TTextSaver::Changed(TClock now) {
  ++change_;
  dirty_ = true;
  if (due_) return;  // a write is already coming (or its outcome), and it will see this change
  due_ = lastWrite_ ? std::max(now, *lastWrite_ + delay_) : now;
}

void TTextSaver::Tick(TClock now) {
  if (running_) {
    std::optional<TSaveOutcome> outcome = thread_->Take();
    if (!outcome) {
      due_ = now + kPoll;
      return;
    }
    Ended(*outcome, now);
  }
  if (due_ && now >= *due_) Write(now);
}

bool TTextSaver::Flush() {
  if (running_) {
    thread_->Wait();
    if (std::optional<TSaveOutcome> outcome = thread_->Take()) Ended(*outcome, Now());
  }
  if (dirty_) {
    lastWrite_ = Now();
    Ended(SaveText(path_, format_, text_(), change_), *lastWrite_);
  }
  return !dirty_;
}

std::string TTextSaver::Finish(const std::vector<std::string>& folders) {
  if (Flush()) return "";
  std::string said = Fill(Tr("the text could not be saved in %1 (%2)"), {path_, error_});
  auto [stem, ext] = StemAndExtension(path_);
  const std::string bytes = FileBytes(text_(), format_);
  std::string tried;
  for (const std::string& folder : folders) {
    std::string error;
    std::string rescue = CreateDatedFile(folder, stem, ext, error);
    if (!rescue.empty() && WriteFileAtomically(rescue, bytes, error)) return said + Fill(Tr("; it is kept in %1 instead"), {rescue});
    if (!rescue.empty()) ::unlink(rescue.c_str());  // an empty file would only look like a rescued text
    tried += (tried.empty() ? "" : "; ") + (rescue.empty() ? error : rescue + ": " + error);
  }
  return said + Fill(Tr(", nor in a file of its own (%1): it is lost"), {tried});
}

void TTextSaver::Write(TClock now) {
  lastWrite_ = now;
  if (!thread_) {
    Ended(SaveText(path_, format_, text_(), change_), now);
    return;
  }
  // The text is copied here, on the caller's thread, which alone may read the editor; the rest runs beside.
  running_ = true;
  due_ = now + kPoll;
  thread_->Run([path = path_, format = format_, text = text_(), change = change_] {
    return SaveText(path, format, text, change);
  });
}

void TTextSaver::Ended(const TSaveOutcome& outcome, TClock now) {
  running_ = false;
  if (outcome.written) {
    failing_ = false;
    if (outcome.change == change_) dirty_ = false;  // else the text changed while it was written
    due_.reset();
    if (dirty_) due_ = std::max(now, *lastWrite_ + delay_);
    return;
  }
  error_ = outcome.error;
  if (!failing_)
    problem_ = "Текст не сохраняется в файл " + path_ + ": " + outcome.error +
               ". Он остаётся в окне; программа пробует сохранить его снова.";
  failing_ = true;
  due_ = now + std::max(delay_, kRetryAfter);
}
