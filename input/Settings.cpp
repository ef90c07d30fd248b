#include "Settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AtomicFile.h"

namespace {

// ---- The table ----

const std::vector<SettingRow> kRows = {
    {"input", "left", "left", SettingType::Keys, "Left, PadLeft", 0, 0, nullptr,
     "keys that act as the Left arrow"},
    {"input", "right", "right", SettingType::Keys, "Right, PadRight", 0, 0, nullptr,
     "keys that act as the Right arrow"},
    {"input", "up", "up", SettingType::Keys, "Up, PadUp", 0, 0, nullptr, "keys that act as the Up arrow"},
    {"input", "down", "down", SettingType::Keys, "Down, PadDown", 0, 0, nullptr,
     "keys that act as the Down arrow"},
    {"input", "enter", "enter", SettingType::Keys, "Return, Enter, Space, PadSouth", 0, 0, nullptr,
     "keys that act as Enter (the default Space clicks on release)"},
    {"input", "gamepad", "gamepad", SettingType::OnOff, "on", 0, 1, nullptr,
     "game pads and joysticks as the five keys"},
    {"input", "bounce", "bounce", SettingType::Milliseconds, "0", 0, 10000, nullptr,
     "ignore a press that comes within MS of the same key's release"},
    {"input", "hold", "hold", SettingType::Milliseconds, "0", 0, 10000, nullptr,
     "a press counts only once the key has been held MS"},
    {"input", "repeat", "repeat", SettingType::OnOff, "on", 0, 1, nullptr,
     "a held key repeats (off: it acts once)"},
    {"scan", "mode", "scan", SettingType::Choice, "off", 0, 0, "off|one|two",
     "scanning: the program marks one choice after another and a switch picks it"},
    {"scan", "next", "next", SettingType::Keys, "Space, PadEast", 0, 0, nullptr,
     "two switches: keys that move the mark on (taken from [input] while scanning)"},
    {"scan", "select", "select", SettingType::Keys, "Return, PadSouth", 0, 0, nullptr,
     "keys that pick what is marked (taken from [input] while scanning)"},
    {"scan", "step", "step", SettingType::Milliseconds, "1000", 200, 10000, nullptr,
     "one switch: the mark moves on every MS"},
    {"scan", "first", "first", SettingType::Milliseconds, "1500", 200, 15000, nullptr,
     "one switch: the first step after a press waits MS; unset, one and a half steps"},
    {"scan", "cycles", "cycles", SettingType::Number, "4", 1, 100, nullptr,
     "one switch: after N rounds without a press the mark rests on the top row"},
    {"text", "save", "save", SettingType::Text, "", 0, 0, nullptr,
     "keep the text in FILE as it is typed (auto: $XDG_DATA_HOME/fivekeys/text.txt; empty: never)"},
    {"text", "save-delay", "save-delay", SettingType::Milliseconds, "500", 0, 60000, nullptr,
     "write the text at most once every MS"},
    {"text", "continue", "continue", SettingType::OnOff, "off", 0, 1, nullptr,
     "start with the saved text instead of text.txt, when there is one"},
    {"text", "print", "print", SettingType::OnOff, "off", 0, 1, nullptr,
     "on exit, write the text to standard output (UTF-8, LF); --print alone is on"},
    {"text", "clipboard", "clipboard", SettingType::OnOff, "off", 0, 1, nullptr,
     "on exit, put the text on the clipboard, for the desktop's clipboard manager to keep"},
    {"speech", "echo", "echo", SettingType::Choice, "off", 0, 0, "off|word|sentence",
     "say each word as it ends, or each sentence, through the desktop's speech service"},
    {"speech", "voice", "voice", SettingType::Text, "", 0, 0, "NAME",
     "the speech service's voice (see --list-voices); empty: its default"},
    {"speech", "language", "language", SettingType::Text, "ru", 0, 0, "CODE",
     "the language the speech service reads the text in"},
    {"speech", "rate", "rate", SettingType::Number, "0", -100, 100, nullptr, "speech rate, slow to fast"},
    {"speech", "pitch", "pitch", SettingType::Number, "0", -100, 100, nullptr, "voice pitch, low to high"},
    {"speech", "volume", "volume", SettingType::Number, "0", -100, 100, nullptr, "speech volume, quiet to loud"},
};

const std::vector<std::string> kSections = {"input", "scan", "text", "speech"};

const SettingRow* RowByKey(const std::string& key) {
  for (const SettingRow& row : kRows)
    if (key == row.key) return &row;
  return nullptr;
}

const SettingRow* RowByOption(const std::string& option) {
  for (const SettingRow& row : kRows)
    if (option == row.option) return &row;
  return nullptr;
}

// ---- Small text helpers ----

std::string Trim(const std::string& s) {
  std::size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  std::size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> items;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) items.push_back(Trim(item));
  if (!s.empty() && s.back() == ',') items.push_back("");
  return items;
}

bool ParseWhole(const std::string& s, long& out) {
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-')) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

SettingProblem Problem(std::string english, std::string russian) { return {std::move(english), std::move(russian)}; }

}  // namespace

const std::vector<SettingRow>& SettingRows() { return kRows; }
const std::vector<std::string>& SettingSections() { return kSections; }

// ---- Values ----

TSettings::TSettings(KeyResolver resolve) : resolve_(std::move(resolve)) {
  for (const SettingRow& row : kRows) {
    Value value;
    SettingProblem unused;
    Parse(row, row.value, value, unused);  // the settings tests check that every default parses
    values_[row.key] = value;
  }
}

bool TSettings::Parse(const SettingRow& row, const std::string& written, Value& value, SettingProblem& problem) const {
  std::string text = Trim(written);
  value.text = text;
  switch (row.type) {
    case SettingType::Keys: {
      value.keys.clear();
      if (Lower(text) == "none") return true;
      for (const std::string& name : SplitList(text)) {
        int key = name.empty() ? 0 : resolve_(name);
        if (key == 0) {
          problem = name.empty() ? Problem("a key name is missing in \"" + text + "\"",
                                           "в списке «" + text + "» пропущено имя клавиши")
                                 : Problem("no key is called \"" + name + "\"", "нет клавиши «" + name + "»");
          return false;
        }
        if (std::find(value.keys.begin(), value.keys.end(), key) == value.keys.end()) value.keys.push_back(key);
      }
      if (value.keys.empty()) {
        problem = Problem("no key named (write none for no key)", "не названа ни одна клавиша (none — никакой)");
        return false;
      }
      return true;
    }
    case SettingType::Milliseconds:
    case SettingType::Number: {
      long n = 0;
      if (!ParseWhole(text, n) || n < row.min || n > row.max) {
        std::string range = std::to_string(row.min) + " to " + std::to_string(row.max);
        std::string ru = "от " + std::to_string(row.min) + " до " + std::to_string(row.max);
        bool ms = row.type == SettingType::Milliseconds;
        problem = Problem("\"" + text + "\" is not a whole number " + (ms ? "of milliseconds " : "") + "from " + range,
                          "«" + text + "» — не целое число " + (ms ? "миллисекунд " : "") + ru);
        return false;
      }
      value.number = static_cast<int>(n);
      return true;
    }
    case SettingType::OnOff: {
      std::string t = Lower(text);
      if (t != "on" && t != "off") {
        problem = Problem("\"" + text + "\" is neither on nor off", "«" + text + "» — не on и не off");
        return false;
      }
      value.number = t == "on";
      value.text = t;
      return true;
    }
    case SettingType::Choice: {
      std::string t = Lower(text);
      std::string choices = row.choices;
      std::stringstream in(choices);
      std::string choice;
      while (std::getline(in, choice, '|'))
        if (t == choice) {
          value.text = t;
          return true;
        }
      problem = Problem("\"" + text + "\" is not one of " + choices, "«" + text + "» — не одно из " + choices);
      return false;
    }
    case SettingType::Text:  // empty: none
      return true;
  }
  return false;
}

void TSettings::ReadFile(const std::string& name, const std::string& text) {
  std::stringstream in(text);
  std::string line;
  std::string section;
  int number = 0;
  auto report = [&](const std::string& why) {
    problems_.push_back("Файл настроек " + name + ", строка " + std::to_string(number) + ": " + why + ".");
  };
  while (std::getline(in, line)) {
    ++number;
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte order mark
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    if (t.front() == '[') {
      section = t.back() == ']' ? Lower(Trim(t.substr(1, t.size() - 2))) : "";
      if (std::find(kSections.begin(), kSections.end(), section) == kSections.end()) {
        report("раздел «" + t + "» неизвестен (есть [input], [scan], [text], [speech]); его строки пропущены");
        section = "?";
      }
      continue;
    }
    if (section == "?") continue;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) {
      report("«" + t + "» — не строка вида ключ = значение");
      continue;
    }
    std::string key = Lower(Trim(t.substr(0, eq)));
    const SettingRow* row = RowByKey(key);
    if (!row || section != row->section) {
      report(row ? "«" + key + "» стоит в разделе [" + row->section + "], не [" + section + "]"
                 : "параметра «" + key + "» нет");
      continue;
    }
    Value value;
    SettingProblem problem;
    if (!Parse(*row, t.substr(eq + 1), value, problem)) {
      report(problem.russian + "; оставлено значение по умолчанию");
      continue;
    }
    value.from = Value::From::File;
    value.order = ++given_;
    value.where = "Файл настроек " + name + ", строка " + std::to_string(number);
    values_[row->key] = value;
  }
}

bool TSettings::SetOption(const std::string& option, const std::string& written, SettingProblem& problem) {
  const SettingRow* row = RowByOption(option);
  if (!row) {
    problem = Problem("unknown option --" + option + " (see --help)", "");
    return false;
  }
  Value value;
  if (!Parse(*row, written, value, problem)) {
    problem.english = "--" + option + "=" + written + ": " + problem.english;
    return false;
  }
  value.from = Value::From::CommandLine;
  value.order = ++given_;
  values_[row->key] = value;
  return true;
}

bool TSettings::Settle(SettingProblem& problem) {
  // One key under two actions of one section: the earlier-given of the two goes back to its default,
  // until none clash. A scan key may also be one of the five: while scanning the scanner takes it.
  std::vector<const SettingRow*> keyRows;
  for (const SettingRow& row : kRows)
    if (row.type == SettingType::Keys) keyRows.push_back(&row);
  for (;;) {
    const SettingRow* loser = nullptr;
    const SettingRow* other = nullptr;
    int clashKey = 0;
    for (std::size_t i = 0; i < keyRows.size() && !loser; ++i)
      for (std::size_t j = i + 1; j < keyRows.size() && !loser; ++j) {
        if (std::string(keyRows[i]->section) != keyRows[j]->section) continue;
        const Value& a = values_[keyRows[i]->key];
        const Value& b = values_[keyRows[j]->key];
        for (int key : a.keys)
          if (std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end()) {
            bool aGivesWay = a.order != 0 && (b.order == 0 || a.order < b.order);
            loser = aGivesWay ? keyRows[i] : keyRows[j];
            other = aGivesWay ? keyRows[j] : keyRows[i];
            clashKey = key;
            break;
          }
      }
    if (!loser) return true;
    Value& lost = values_[loser->key];
    std::string name;
    for (const std::string& n : SplitList(lost.text))
      if (resolve_(n) == clashKey) name = n;
    if (lost.from == Value::From::CommandLine) {
      problem = Problem("--" + std::string(loser->option) + "=" + lost.text + ": the key " + name +
                            " is also given to " + other->key + "; one key can do one thing",
                        "");
      return false;
    }
    problems_.push_back(lost.where + ": клавиша " + name + " уже назначена действию " + other->key +
                        "; оставлено значение по умолчанию.");
    Value fresh;
    SettingProblem unused;
    Parse(*loser, loser->value, fresh, unused);
    lost = fresh;
  }
}

const TSettings::Value& TSettings::Get(const std::string& key) const { return values_.at(key); }
const std::string& TSettings::Text(const std::string& key) const { return Get(key).text; }
int TSettings::Number(const std::string& key) const { return Get(key).number; }
bool TSettings::On(const std::string& key) const { return Get(key).number != 0; }
std::vector<int> TSettings::Keys(const std::string& key) const { return Get(key).keys; }
std::vector<int> TSettings::DefaultKeys(const std::string& key) const {
  Value value;
  SettingProblem unused;
  Parse(*RowByKey(key), RowByKey(key)->value, value, unused);
  return value.keys;
}
bool TSettings::IsDefault(const std::string& key) const { return Get(key).from == Value::From::Default; }

// ---- Where settings come from ----

std::string DefaultSettingsFile() {
  std::string folder = UserFolder("XDG_CONFIG_HOME", ".config");
  return folder.empty() ? "" : folder + "/fivekeys.conf";
}

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      line.action = arg == "--version" ? CommandLine::Action::Version : CommandLine::Action::Help;
      return line;
    }
    std::size_t eq = arg.find('=');
    // An on/off setting given alone is on: --print.
    const SettingRow* flag = eq == std::string::npos && arg.rfind("--", 0) == 0 ? RowByOption(arg.substr(2)) : nullptr;
    if (flag && flag->type == SettingType::OnOff) {
      line.options.emplace_back(flag->option, "on");
      continue;
    }
    if (arg.rfind("--", 0) != 0 || arg.size() == 2 || eq == std::string::npos || eq == 2) {
      line.action = CommandLine::Action::Error;
      line.error = arg.rfind("--", 0) == 0 && eq == std::string::npos && arg.size() > 2
                       ? arg + ": a value is needed, as " + arg + "=VALUE (see --help)"
                       : "unknown argument \"" + arg + "\"; options are --KEY=VALUE (see --help)";
      return line;
    }
    std::string key = arg.substr(2, eq - 2);
    std::string value = arg.substr(eq + 1);
    if (key == "config") {
      if (value.empty()) {
        line.action = CommandLine::Action::Error;
        line.error = "--config=: the file's name is missing";
        return line;
      }
      line.configFile = value;
    } else {
      line.options.emplace_back(key, value);
    }
  }
  return line;
}

SettingsOutcome LoadSettings(int argc, const char* const* argv, TSettings& settings, std::string& problem) {
  CommandLine line = ReadCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::Help: return SettingsOutcome::Help;
    case CommandLine::Action::Version: return SettingsOutcome::Version;
    case CommandLine::Action::Error: problem = line.error; return SettingsOutcome::Error;
    case CommandLine::Action::Run: break;
  }
  // Options are checked before the file is read, so a typing error never waits behind a file's.
  {
    TSettings check = settings;
    SettingProblem p;
    for (const auto& [key, value] : line.options)
      if (!check.SetOption(key, value, p)) {
        problem = p.english;
        return SettingsOutcome::Error;
      }
  }
  std::string file = line.configFile.empty() ? DefaultSettingsFile() : line.configFile;
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      settings.ReadFile(file, text.str());
    } else if (!line.configFile.empty()) {
      problem = "--config=" + file + ": the file cannot be read";
      return SettingsOutcome::Error;
    }
  }
  SettingProblem p;
  for (const auto& [key, value] : line.options) settings.SetOption(key, value, p);
  if (!settings.Settle(p)) {
    problem = p.english;
    return SettingsOutcome::Error;
  }
  return SettingsOutcome::Run;
}

std::string HelpText(const std::string& name) {
  std::string text = "Usage: " + name + " [--KEY=VALUE]...\n"
                     "Type text with five keys: the four arrows and Enter, or any keys, game-pad buttons\n"
                     "or switches named for them. Every setting may also stand in the settings file\n"
                     "(" + std::string("$XDG_CONFIG_HOME/fivekeys/fivekeys.conf") + "); the command line wins.\n\n";
  auto line = [&](const std::string& left, const std::string& right) {
    std::string l = "  " + left;
    if (l.size() < 24)
      l.resize(24, ' ');
    else
      l += "\n" + std::string(24, ' ');
    text += l + right + "\n";
  };
  line("--config=FILE", "read the settings from FILE instead");
  std::string section;
  for (const SettingRow& row : kRows) {
    if (section != row.section) {
      section = row.section;
      text += "\n[" + section + "]\n";
    }
    std::string value;
    switch (row.type) {
      case SettingType::Keys: value = "KEYS"; break;
      case SettingType::Milliseconds: value = "MS"; break;
      case SettingType::Number: value = "N"; break;
      case SettingType::OnOff: value = "on|off"; break;
      case SettingType::Choice: value = row.choices; break;
      case SettingType::Text: value = row.choices ? row.choices : "FILE"; break;
    }
    std::string range = row.type == SettingType::Milliseconds || row.type == SettingType::Number
                            ? ", " + std::to_string(row.min) + "-" + std::to_string(row.max)
                            : "";
    std::string fallback = *row.value ? std::string(" (default: ") + row.value + range + ")" : "";
    line("--" + std::string(row.option) + "=" + value, std::string(row.help) + fallback);
  }
  text += "\n";
  line("--help", "show this help and exit");
  line("--version", "show the version and exit");
  line("--list-voices", "list the speech service's voices, one a line, and exit");
  text += "\nKEYS is a comma-separated list of key names, case-insensitive: Qt's key names without\n"
          "\"Key_\" (Left, Return, Enter, Space, Tab, F5, 1, A, Select, MediaPlay, ...), game-pad buttons\n"
          "(PadUp, PadDown, PadLeft, PadRight, PadSouth or PadA, PadEast or PadB, PadWest or PadX,\n"
          "PadNorth or PadY, PadBack, PadStart, PadGuide, PadLeftShoulder, PadRightShoulder,\n"
          "PadLeftStick, PadRightStick), or none.\n";
  return text;
}
