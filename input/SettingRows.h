// The one table of the program's settings: each setting's section, key, command-line option, type,
// default, allowed values and the line --help prints, named once. The settings file, the command line
// and --help are read from it; the manual pages are written by hand, and tests/manual_options_test.py
// holds them to what --help lists.
#pragma once

#include <string>
#include <vector>

// Factor: a decimal number from min to max, or one of the words in choices ("fit").
enum class SettingType { Keys, Milliseconds, Number, OnOff, Choice, Names, Text, Factor };

struct SettingRow {
  const char* section;  // [input], [keys], [scan], [text], [speech], [send], [view]
  const char* key;      // in the file
  const char* option;   // on the command line, --option=VALUE
  SettingType type;
  const char* value;    // the default, as it would be written
  int min, max;         // Milliseconds, Number, Factor
  const char* choices;  // Choice: "off|one|two"; Names: the names a list may hold, "a|b|c";
                        // Text: what --help calls the value (null: FILE); Factor: its words
  const char* help;     // what --help says of it
};

// Every setting, in the order --help lists them.
const std::vector<SettingRow>& SettingRows();
// The sections a settings file may have.
const std::vector<std::string>& SettingSections();

// The row of a file's key in `section` (else the first of that key in any section, for the message
// that names where it belongs) or of a command-line option; null when there is none.
const SettingRow* RowByKey(const std::string& key, const std::string& section = "");
const SettingRow* RowByOption(const std::string& option);
// The name TSettings knows a row's value by: its key, or its option when an earlier row has that key.
std::string ValueName(const SettingRow& row);
const SettingRow* RowNamed(const std::string& name);
