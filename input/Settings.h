// The program's settings as values: each setting of the table (SettingRows.h) with the value it has and
// where that came from. With nothing given, every setting has its default and the program behaves as it
// always did. The settings file's reader (SettingsFile.h) and the command line (LoadSettings.h) set them.
//
// Where a value comes from, the later wins:   the table's default < the settings file < the command line.
// A bad line of the file keeps that setting's default and is reported after start-up; a bad option stops
// the program before it opens a window. A setting is applied whole or not at all; a value holding a
// control character is a bad value.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SettingRows.h"

// Why a value is refused, said for the command line (English) and for the message box (Russian, UTF-8).
// Neither ever holds a control character of the input.
struct SettingProblem {
  std::string english;
  std::string russian;
};

class TSettings {
 public:
  // Turns a key's name into the number the input door knows it by; 0 for a name it does not know.
  using KeyResolver = std::function<int(const std::string&)>;
  explicit TSettings(KeyResolver resolve);

  // Sets one setting from the command line; false with `problem` when the option or value is bad.
  bool SetOption(const std::string& option, const std::string& value, SettingProblem& problem);
  // Sets `row`'s setting from a file's line, which `where` names ("Файл настроек F, строка N") for the
  // messages of a later clash; false with `problem` when the value is bad, and the setting keeps its value.
  bool SetFromFile(const SettingRow& row, const std::string& value, const std::string& where, SettingProblem& problem);
  // Settles what only the whole can show (one key under two actions): of two clashing values the one
  // given earlier gives way (a default never clashes with another default, and a value never wins over a
  // default). A command-line option that gives way is an error (false); a file line goes back to its
  // default and is reported.
  bool Settle(SettingProblem& problem);

  // Typed values; the key is the file's key ("bounce", "left"), or the option of a setting whose key an
  // earlier section has too ("send-enter").
  const std::string& Text(const std::string& key) const;
  int Number(const std::string& key) const;
  bool On(const std::string& key) const;
  std::vector<int> Keys(const std::string& key) const;
  std::vector<std::string> Names(const std::string& key) const;  // a Names list, in its order, lower case
  std::vector<int> DefaultKeys(const std::string& key) const;
  double Factor(const std::string& key) const;  // a Factor's number; 0 when one of its words was given
  bool IsDefault(const std::string& key) const;

  // The file's lines that were not used, in UTF-8, one per line; empty when all were.
  const std::vector<std::string>& Problems() const { return problems_; }
  void AddProblem(const std::string& problem) { problems_.push_back(problem); }

 private:
  struct Value {
    std::string text;         // as written, trimmed
    std::vector<int> keys;    // for Keys
    std::vector<std::string> names;  // for Names
    int number = 0;           // for Milliseconds, Number, OnOff
    double factor = 0;        // for Factor, unless a word was given
    enum class From { Default, File, CommandLine } from = From::Default;
    int order = 0;            // when it was given: later values win a clash
    std::string where;        // "file, line N" for a file value
  };
  bool Parse(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem) const;
  bool ParseKeys(const std::string& text, Value& value, SettingProblem& problem) const;
  static bool ParseNumber(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem);
  static bool ParseOnOff(const std::string& text, Value& value, SettingProblem& problem);
  static bool ParseFactor(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem);
  static bool ParseChoice(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem);
  static bool ParseNames(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem);
  Value DefaultOf(const SettingRow& row) const;
  bool FindClash(const SettingRow*& loser, const SettingRow*& other, int& key);
  const Value& Get(const std::string& key) const;

  KeyResolver resolve_;
  std::map<std::string, Value> values_;
  std::vector<std::string> problems_;
  int given_ = 0;
};
