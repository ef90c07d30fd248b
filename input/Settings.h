// The program's settings: one table names each of them once (section, key, command-line option, type,
// default, allowed values, the line --help prints), and the settings file, the command line, --help and
// the manual's list are all read from it. With nothing given, every setting has its default and the
// program behaves as it always did.
//
// Where a value comes from, the later wins:   the table's default < the settings file < the command line.
// A bad line of the file keeps that setting's default and is reported after start-up; a bad option stops
// the program before it opens a window. A setting is applied whole or not at all.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

enum class SettingType { Keys, Milliseconds, Number, OnOff, Choice, Text };

struct SettingRow {
  const char* section;  // [input], [scan], [text]
  const char* key;      // in the file
  const char* option;   // on the command line, --option=VALUE
  SettingType type;
  const char* value;    // the default, as it would be written
  int min, max;         // Milliseconds, Number
  const char* choices;  // Choice: "off|one|two"; Text: what --help calls the value (null: FILE)
  const char* help;     // what --help says of it
};

// Every setting, in the order --help lists them.
const std::vector<SettingRow>& SettingRows();
// The sections a settings file may have.
const std::vector<std::string>& SettingSections();

// Why a value is refused, said for the command line (English) and for the message box (Russian, UTF-8).
struct SettingProblem {
  std::string english;
  std::string russian;
};

class TSettings {
 public:
  // Turns a key's name into the number the input door knows it by; 0 for a name it does not know.
  using KeyResolver = std::function<int(const std::string&)>;
  explicit TSettings(KeyResolver resolve);

  // Reads a settings file's text. Lines that cannot be used keep their settings' defaults and are
  // listed in Problems(), with the file's name and the line's number.
  void ReadFile(const std::string& name, const std::string& text);
  // Sets one setting from the command line; false with `problem` when the option or value is bad.
  bool SetOption(const std::string& option, const std::string& value, SettingProblem& problem);
  // Settles what only the whole can show (one key under two actions): of two clashing values the one
  // given earlier gives way (a default never clashes with another default, and a value never wins over a
  // default). A command-line option that gives way is an error (false); a file line goes back to its
  // default and is reported.
  bool Settle(SettingProblem& problem);

  // Typed values; the key is the file's key ("bounce", "left").
  const std::string& Text(const std::string& key) const;
  int Number(const std::string& key) const;
  bool On(const std::string& key) const;
  std::vector<int> Keys(const std::string& key) const;
  std::vector<int> DefaultKeys(const std::string& key) const;
  bool IsDefault(const std::string& key) const;

  // The file's lines that were not used, in UTF-8, one per line; empty when all were.
  const std::vector<std::string>& Problems() const { return problems_; }
  void AddProblem(const std::string& problem) { problems_.push_back(problem); }

 private:
  struct Value {
    std::string text;         // as written, trimmed
    std::vector<int> keys;    // for Keys
    int number = 0;           // for Milliseconds, Number, OnOff
    enum class From { Default, File, CommandLine } from = From::Default;
    int order = 0;            // when it was given: later values win a clash
    std::string where;        // "file, line N" for a file value
  };
  bool Parse(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem) const;
  const Value& Get(const std::string& key) const;

  KeyResolver resolve_;
  std::map<std::string, Value> values_;
  std::vector<std::string> problems_;
  int given_ = 0;
};

// The settings file's usual place: $XDG_CONFIG_HOME/fivekeys/fivekeys.conf, ~/.config/… when unset.
std::string DefaultSettingsFile();

// What the command line asks for.
struct CommandLine {
  enum class Action { Run, Help, Version, Error } action = Action::Run;
  std::string error;       // for Error: one line, without the program's name
  std::string configFile;  // --config=FILE; empty: the usual place
  std::vector<std::pair<std::string, std::string>> options;  // --KEY=VALUE, in order
};
CommandLine ReadCommandLine(int argc, const char* const* argv);

// Everything the program's settings come from, put together: the command line read, the file read (the
// one --config names, or the usual one if it exists), the options laid over it. Error: `problem` says why.
enum class SettingsOutcome { Run, Help, Version, Error };
SettingsOutcome LoadSettings(int argc, const char* const* argv, TSettings& settings, std::string& problem);

// The text --help prints for the program `name`.
std::string HelpText(const std::string& name);
