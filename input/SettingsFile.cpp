/*
 * Walks the text of a settings file line by line, hands each usable key = value pair to the
 * settings, and records a problem with the file name and line number for what it cannot use. The
 * current section carries over between lines; "?" stands for one that cannot be used and silences
 * the lines up to the next header. The section and the line count belong to one reader, made anew
 * for each text.
 */
#include "SettingsFile.h"

#include <algorithm>
#include <sstream>

#include "SettingText.h"
#include "Settings.h"

namespace {

class TSettingsFileReader {
 public:
  TSettingsFileReader(TSettings& settings, const std::string& name) : settings_(settings), name_(Escaped(name)) {}

  void Read(const std::string& text) {
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++number_;
      // Left in place, the mark would hide a "[" or "#" at the start of the first line.
      if (number_ == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte order mark
      ReadLine(Trim(line));
    }
  }

 private:
  void ReadLine(const std::string& t) {
    if (t.empty() || t[0] == '#' || t[0] == ';') return;
    if (t.front() != '[' && section_ == "?") return;  // an unknown section's lines were reported with it
    if (std::size_t at = FindControl(t); at != std::string::npos) {
      if (t.front() == '[') section_ = "?";  // and its lines with it
      return Report("управляющий знак " + Escaped(t.substr(at, 1)) + " в «" + Shown(t) + "»; строка пропущена");
    }
    if (t.front() == '[') return ReadSection(t);
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return Report("«" + Shown(t) + "» — не строка вида ключ = значение");
    // Split at the first =, so "a = b=c" has the value "b=c" once Parse has trimmed it.
    ReadSetting(Lower(Trim(t.substr(0, eq))), t.substr(eq + 1));
  }

  void ReadSection(const std::string& t) {
    // "[ Input ]" gives "input"; a header without its closing bracket gives an empty name.
    section_ = t.back() == ']' ? Lower(Trim(t.substr(1, t.size() - 2))) : "";
    const std::vector<std::string>& sections = SettingSections();
    if (std::find(sections.begin(), sections.end(), section_) != sections.end()) return;
    std::string known;
    for (const std::string& s : sections) known += (known.empty() ? "[" : ", [") + s + "]";
    Report("раздел «" + Shown(t) + "» неизвестен (есть " + known + "); его строки пропущены");
    section_ = "?";
  }

  void ReadSetting(const std::string& key, const std::string& value) {
    const SettingRow* row = RowByKey(key, section_);
    // The row found may belong to another section, and the message then says where the key
    // belongs.
    if (!row || section_ != row->section) {
      return Report(row ? "«" + key + "» стоит в разделе [" + row->section + "], не [" + section_ + "]"
                        : "параметра «" + Shown(key) + "» нет");
    }
    SettingProblem problem;
    if (!settings_.SetFromFile(*row, value, Where(), problem))
      Report(problem.russian + "; оставлено значение по умолчанию");
  }

  std::string Where() const { return "Файл настроек " + name_ + ", строка " + std::to_string(number_); }
  void Report(const std::string& why) { settings_.AddProblem(Where() + ": " + why + "."); }

  TSettings& settings_;
  std::string name_;  // escaped
  std::string section_;
  int number_ = 0;
};

}  // namespace

void ReadSettingsFile(TSettings& settings, const std::string& name, const std::string& text) {
  TSettingsFileReader(settings, name).Read(text);
}
