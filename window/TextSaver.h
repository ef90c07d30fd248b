// Keeps the user's text in a file as it is typed: after a change it is written, at most once every
// `delay` ms, and at once when the program ends. Each write is atomic (platform/AtomicFile.h), so the
// file always holds a whole text the editor showed. Writing that fails is said once; the saver keeps
// trying, and when writing works again it goes on without a word. When the last write, at the end,
// fails, the text goes to a file of its own (Finish), so that nothing typed is lost. Times come from
// outside (TClock), so a test passes its own.
//
// A save is run where the saver is told: on the caller's thread, done when Tick returns; or on a thread of
// its own (window/SaveThread.h), where the caller's part is a copy of the text, and a later Tick, at most
// kPoll ms on, takes its outcome. The end (Flush, Finish) always writes on the caller's thread, after the
// save under way has ended, so that the program learns at once whether the file holds the text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "System.h"
#include "TextReader.h"
#include "Timer.h"

class TSettings;

// How a text file is written: its encoding and its line ends.
struct TextFormat {
  TTextEncoding encoding = TTextEncoding::Cp1251;
  bool crlf = false;
};
// The format a file already has (its encoding as read, its first line end); LF where it has none.
TextFormat FormatOf(const std::string& path, TTextEncoding encoding);
// The encoding the program's own kept text is written in, given the one it was read in: UTF-8 (with
// its mark when it had one), so that any editor of the desktop reads it; a code page 1251 file of an
// earlier version becomes UTF-8.
TTextEncoding KeptEncoding(TTextEncoding read);
// The editor's bytes (code page 1251, CR LF breaks) as the file holds them.
std::string FileBytes(const AnsiString& text, TextFormat format);
// The editor's bytes as UTF-8 with LF line ends, for standard output and the clipboard.
std::string PlainText(const AnsiString& text);
// The file `name` of the program's data folder ($XDG_DATA_HOME/fivekeys/, ~/.local/share/… when unset),
// the folder made when missing; empty, with `error`, when there is no such place.
std::string DataFolderPlace(const std::string& name, std::string& error);
// The file the text is kept in, as `save` names it (UTF-8), made absolute against the folder the program
// was started in, so call this before the program moves to its data. "auto" is the program's own place,
// $XDG_DATA_HOME/fivekeys/text.txt (~/.local/share/… when unset), the folder made when missing; where
// there is no such place a problem says so. Empty: the text is not kept.
std::string SavePlace(TSettings& settings);
// Where a text that cannot go to its file goes at the end, in this order: the program's data folder
// ($XDG_DATA_HOME/fivekeys, made when missing) and the temporary folder ($TMPDIR, else /tmp).
std::vector<std::string> RescueFolders();
// A new file of its own for a text whose file another running program keeps: beside `path` (beside a
// link's target), named as it is with the date and time, else in the data folder. Empty, with `error`,
// when neither takes a new file.
std::string FileApart(const std::string& path, std::string& error);

class TSaveThread;
struct TSaveOutcome;

class TTextSaver {
 public:
  enum class TRunOn { Caller, OwnThread };
  TTextSaver(std::string path, TextFormat format, int delay, std::function<AnsiString()> text,
             TRunOn runOn = TRunOn::Caller);
  ~TTextSaver();

  void Changed(TClock now);                 // the text changed
  void Tick(TClock now);                    // writes what is due by `now`
  std::optional<TClock> Due() const { return due_; }
  bool Saving() const { return running_; }  // a save runs on the thread, its outcome not yet taken
  bool Flush();                             // writes now whatever waits; whether the file holds the text
  // The program is ending: Flush, and when the file cannot take the text, the text goes to a new file,
  // named for the file with the date and time, in the first of `folders` that takes it. What to say on
  // standard error then (English, naming both files); empty when the file holds the text.
  std::string Finish(const std::vector<std::string>& folders);
  // What to tell the user, once, when writing has just started failing; empty otherwise.
  std::string TakeProblem() { return std::exchange(problem_, {}); }
  const std::string& Path() const { return path_; }
  TextFormat Format() const { return format_; }

  static constexpr int kRetryAfter = 2000;  // ms between tries while the file cannot be written
  static constexpr int kPoll = 20;          // ms between looks at a save running on its own thread

 private:
  void Write(TClock now);
  void Ended(const TSaveOutcome& outcome, TClock now);

  std::string path_;
  TextFormat format_;
  int delay_;
  std::function<AnsiString()> text_;
  std::unique_ptr<TSaveThread> thread_;  // none: saves run on the caller's thread
  bool running_ = false;                 // a save is under way on the thread
  std::uint64_t change_ = 0;             // counts the changes; a save holds the text as of one
  bool dirty_ = false;
  bool failing_ = false;
  std::optional<TClock> lastWrite_;
  std::optional<TClock> due_;
  std::string problem_;
  std::string error_;  // why the last write failed
};
