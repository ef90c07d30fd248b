// Keeps the user's text in a file as it is typed: after a change it is written, at most once every
// `delay` ms, and at once when the program ends. Each write is atomic (platform/AtomicFile.h), so the
// file always holds a whole text the editor showed. Writing that fails is said once; the saver keeps
// trying, and when writing works again it goes on without a word. Times come from outside (TClock), so
// a test passes its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "System.h"
#include "TextReader.h"
#include "Timer.h"

// How a text file is written: its encoding and its line ends.
struct TextFormat {
  TTextEncoding encoding = TTextEncoding::Cp1251;
  bool crlf = false;
};
// The format a file already has (its encoding as read, its first line end); LF where it has none.
TextFormat FormatOf(const std::string& path, TTextEncoding encoding);
// The editor's bytes (code page 1251, CR LF breaks) as the file holds them.
std::string FileBytes(const AnsiString& text, TextFormat format);
// The editor's bytes as UTF-8 with LF line ends, for standard output and the clipboard.
std::string PlainText(const AnsiString& text);
// Where `save = auto` keeps the text: $XDG_DATA_HOME/fivekeys/text.txt (~/.local/share/… when unset),
// the folder made when missing; empty, with `error`, when there is no such place.
std::string AutoSavePlace(std::string& error);

class TTextSaver {
 public:
  TTextSaver(std::string path, TextFormat format, int delay, std::function<AnsiString()> text);

  void Changed(TClock now);                 // the text changed
  void Tick(TClock now);                    // writes what is due by `now`
  std::optional<TClock> Due() const { return due_; }
  void Flush();                             // writes now whatever waits: the program is ending
  // What to tell the user, once, when writing has just started failing; empty otherwise.
  std::string TakeProblem() { return std::exchange(problem_, {}); }
  const std::string& Path() const { return path_; }

  static constexpr int kRetryAfter = 2000;  // ms between tries while the file cannot be written

 private:
  void Write(TClock now);

  std::string path_;
  TextFormat format_;
  int delay_;
  std::function<AnsiString()> text_;
  bool dirty_ = false;
  bool failing_ = false;
  std::optional<TClock> lastWrite_;
  std::optional<TClock> due_;
  std::string problem_;
};
