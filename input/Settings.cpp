/*
 * Keeps one parsed value per setting in a map and answers typed questions about it. The
 * constructor fills the map with the table's defaults; the file and command-line setters parse
 * into a fresh value and store it once it has passed, so a refused one leaves the old in place.
 * Both draw their order from one counter and replace what is there, so the file has to be read
 * before the options for the options to win. Settling key clashes comes last, when all values are
 * in.
 */
#include "Settings.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Messages.h"
#include "SettingText.h"

namespace {

SettingProblem Problem(std::string english, std::string russian) { return {std::move(english), std::move(russian)}; }

// A value is quoted in a message as the user wrote it, escaped and shortened.
std::string QuotedRu(const std::string& text) { return "«" + Shown(text) + "»"; }

}  // namespace

// resolve_ has to be in place before the loop, because parsing a Keys default calls it.
TSettings::TSettings(KeyResolver resolve) : resolve_(std::move(resolve)) {
  for (const SettingRow& row : SettingRows()) values_[ValueName(row)] = DefaultOf(row);
}

// The settings tests check that every default parses.
TSettings::Value TSettings::DefaultOf(const SettingRow& row) const {
  // The fresh value keeps From::Default and order 0, which mark it as not given by the user.
  Value value;
  SettingProblem unused;
  Parse(row, row.value, value, unused);
  return value;
}

// Trims, refuses control characters, then leaves the rest to the parser of the row's type, which
// may replace value.text with a tidier form. On false the value can be half filled, so callers
// that store it pass a scratch one.
bool TSettings::Parse(const SettingRow& row, const std::string& written, Value& value, SettingProblem& problem) const {
  std::string text = Trim(written);
  value.text = text;
  if (std::size_t at = FindControl(text); at != std::string::npos) {
    std::string character = Escaped(text.substr(at, 1));
    problem = Problem(Fill(Tr("\"%1\" holds a control character (%2)"), {Shown(text), character}),
                      QuotedRu(text) + " — в значении управляющий знак " + character);
    return false;
  }
  switch (row.type) {
    case SettingType::Keys: return ParseKeys(text, value, problem);
    case SettingType::Milliseconds:
    case SettingType::Number: return ParseNumber(row, text, value, problem);
    case SettingType::OnOff: return ParseOnOff(text, value, problem);
    case SettingType::Choice: return ParseChoice(row, text, value, problem);
    case SettingType::Names: return ParseNames(row, text, value, problem);
    case SettingType::Text: return true;  // empty: none
    case SettingType::Factor: return ParseFactor(row, text, value, problem);
  }
  return false;
}

// Resolves a comma list of key names to numbers, or takes "none" as an empty list. It needs
// resolve_, so unlike the other type parsers it is not static.
bool TSettings::ParseKeys(const std::string& text, Value& value, SettingProblem& problem) const {
  value.keys.clear();
  if (Lower(text) == "none") return true;
  for (const std::string& name : SplitList(text)) {
    int key = name.empty() ? 0 : resolve_(name);
    if (key == 0) {
      problem = name.empty() ? Problem(Fill(Tr("a key name is missing in \"%1\""), {Shown(text)}),
                                       "в списке " + QuotedRu(text) + " пропущено имя клавиши")
                             : Problem(Fill(Tr("no key is called \"%1\""), {Shown(name)}), "нет клавиши " + QuotedRu(name));
      return false;
    }
    // A repeated key is dropped without a word, as are two names for one number; ParseNames
    // refuses a repeat instead.
    if (std::find(value.keys.begin(), value.keys.end(), key) == value.keys.end()) value.keys.push_back(key);
  }
  // Reached with empty text alone, for which SplitList returns no items; a bare comma gives empty
  // names and is refused in the loop.
  if (value.keys.empty()) {
    problem = Problem(Tr("no key named (write none for no key)"), "не названа ни одна клавиша (none — никакой)");
    return false;
  }
  return true;
}

bool TSettings::ParseNumber(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem) {
  long n = 0;
  // The range is checked on the long, before the cast to int, so a large number is refused rather
  // than cut down to one that fits. Overflow has already failed in ParseWhole.
  if (ParseWhole(text, n) && n >= row.min && n <= row.max) {
    value.number = static_cast<int>(n);
    return true;
  }
  std::string ru = "от " + std::to_string(row.min) + " до " + std::to_string(row.max);
  bool ms = row.type == SettingType::Milliseconds;
  const char* english = ms ? N_("\"%1\" is not a whole number of milliseconds from %2 to %3")
                           : N_("\"%1\" is not a whole number from %2 to %3");
  problem = Problem(Fill(Tr(english), {Shown(text), std::to_string(row.min), std::to_string(row.max)}),
                    QuotedRu(text) + " — не целое число " + (ms ? "миллисекунд " : "") + ru);
  return false;
}

bool TSettings::ParseOnOff(const std::string& text, Value& value, SettingProblem& problem) {
  std::string t = Lower(text);
  if (t != "on" && t != "off") {
    problem = Problem(Fill(Tr("\"%1\" is neither on nor off"), {Shown(text)}), QuotedRu(text) + " — не on и не off");
    return false;
  }
  value.number = t == "on";
  value.text = t;
  return true;
}

bool TSettings::ParseChoice(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem) {
  std::string t = Lower(text);
  std::string choices = row.choices;
  std::stringstream in(choices);
  std::string choice;
  while (std::getline(in, choice, '|'))
    if (t == choice) {
      value.text = t;
      return true;
    }
  problem = Problem(Fill(Tr("\"%1\" is not one of %2"), {Shown(text), choices}), QuotedRu(text) + " — не одно из " + choices);
  return false;
}

// Tries the row's words first, then a number within the row's range. A word leaves factor at 0 and
// is read through the text; a number sets factor and leaves the text as written.
bool TSettings::ParseFactor(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem) {
  std::string t = Lower(text);
  std::string words = row.choices ? row.choices : "";
  std::stringstream in(words);
  for (std::string word; std::getline(in, word, '|');)
    if (t == word) {
      value.text = t;
      return true;
    }
  // Plain decimals only ("1.5", "2"): no sign, exponent, hex or infinity, all of which strtod takes.
  bool plain = !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos &&
               std::count(t.begin(), t.end(), '.') <= 1 && t != ".";
  // By now "1.2.3" and "." are ruled out, while ".5" and "5." pass. The 0 is a filler that the
  // test of plain below keeps from being accepted.
  double x = plain ? std::strtod(t.c_str(), nullptr) : 0;
  if (plain && x >= row.min && x <= row.max) {
    value.factor = x;
    return true;
  }
  std::string ru = "от " + std::to_string(row.min) + " до " + std::to_string(row.max);
  const char* english =
      words.empty() ? N_("\"%1\" is not a number from %2 to %3") : N_("\"%1\" is not a number from %2 to %3 nor %4");
  problem = Problem(Fill(Tr(english), {Shown(text), std::to_string(row.min), std::to_string(row.max), words}),
                    QuotedRu(text) + " — не число " + ru + (words.empty() ? "" : " и не " + words));
  return false;
}

bool TSettings::ParseNames(const SettingRow& row, const std::string& text, Value& value, SettingProblem& problem) {
  value.names.clear();
  if (Lower(text) == "none") return true;
  const std::string choices = row.choices;
  // The outer bars let the first and last choice match like those between, and keep a part of a
  // name out: in "|speak|send|" there is no "|sen|".
  const std::string among = "|" + choices + "|";
  for (const std::string& written : SplitList(text)) {
    std::string name = Lower(written);
    if (name.empty()) {
      problem = Problem(Fill(Tr("a name is missing in \"%1\""), {Shown(text)}), "в списке " + QuotedRu(text) + " пропущено имя");
      return false;
    }
    if (among.find("|" + name + "|") == std::string::npos) {
      problem = Problem(Fill(Tr("\"%1\" is not one of %2"), {Shown(written), choices}), QuotedRu(written) + " — не одно из " + choices);
      return false;
    }
    if (std::find(value.names.begin(), value.names.end(), name) != value.names.end()) {
      problem = Problem(Fill(Tr("\"%1\" is named twice"), {Shown(written)}), QuotedRu(written) + " названо дважды");
      return false;
    }
    value.names.push_back(name);
  }
  if (value.names.empty()) {
    problem = Problem("nothing named (write none for nothing)", "ничего не названо (none — ничего)");
    return false;
  }
  // The text is rebuilt from the accepted names, so "Send,NEW" is stored as "send, new".
  value.text.clear();
  for (const std::string& name : value.names) value.text += (value.text.empty() ? "" : ", ") + name;
  return true;
}

bool TSettings::SetFromFile(const SettingRow& row, const std::string& written, const std::string& where,
                            SettingProblem& problem) {
  Value value;
  if (!Parse(row, written, value, problem)) return false;
  value.from = Value::From::File;
  // Counted from 1, so that 0 stays the mark of a default in FindClash. A setting given twice
  // takes the later order along with the later value.
  value.order = ++given_;
  value.where = where;
  values_[ValueName(row)] = value;
  return true;
}

bool TSettings::SetOption(const std::string& option, const std::string& written, SettingProblem& problem) {
  const SettingRow* row = RowByOption(option);
  if (!row) {
    problem = Problem(Fill(Tr("unknown option --%1 (see --help)"), {Shown(option)}), "");
    return false;
  }
  Value value;
  if (!Parse(*row, written, value, problem)) {
    problem.english = "--" + option + "=" + Shown(written) + ": " + problem.english;
    return false;
  }
  value.from = Value::From::CommandLine;
  value.order = ++given_;
  values_[ValueName(*row)] = value;
  return true;
}

// One key under two actions of one section: which of the two gives way (the earlier given) and the key.
// A scan key may also be one of the five: while scanning the scanner takes it.
bool TSettings::FindClash(const SettingRow*& loser, const SettingRow*& other, int& clashKey) {
  // Compares the key lists two rows at a time and stops at the first shared key; Settle calls
  // again after each repair.
  std::vector<const SettingRow*> keyRows;
  for (const SettingRow& row : SettingRows())
    if (row.type == SettingType::Keys) keyRows.push_back(&row);
  for (std::size_t i = 0; i < keyRows.size(); ++i)
    for (std::size_t j = i + 1; j < keyRows.size(); ++j) {
      if (std::string(keyRows[i]->section) != keyRows[j]->section) continue;
      const Value& a = values_[ValueName(*keyRows[i])];
      const Value& b = values_[ValueName(*keyRows[j])];
      for (int key : a.keys)
        if (std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end()) {
          // Order 3 against 5: the 3 gives way. Order 0, a default, against 2: the 2 gives way,
          // since a default has nothing to fall back to.
          bool aGivesWay = a.order != 0 && (b.order == 0 || a.order < b.order);
          loser = aGivesWay ? keyRows[i] : keyRows[j];
          other = aGivesWay ? keyRows[j] : keyRows[i];
          clashKey = key;
          return true;
        }
    }
  return false;
}

// Until none clash, the value that gives way goes back to its default.
bool TSettings::Settle(SettingProblem& problem) {
  // Each pass that goes on puts one file value back to its default, so the loop ends, provided
  // that no two defaults of a section share a key. The search starts afresh because the restored
  // default may clash with another given value.
  const SettingRow* loser = nullptr;
  const SettingRow* other = nullptr;
  int clashKey = 0;
  while (FindClash(loser, other, clashKey)) {
    Value& lost = values_[ValueName(*loser)];
    std::string name;
    // The value holds key numbers, so the written names are resolved again to quote the one the
    // user typed.
    for (const std::string& n : SplitList(lost.text))
      if (resolve_(n) == clashKey) name = n;
    if (lost.from == Value::From::CommandLine) {
      problem = Problem("--" + std::string(loser->option) + "=" + Shown(lost.text) + ": " +
                            Fill(Tr("the key %1 is also given to %2; one key can do one thing"), {Shown(name), other->key}),
                        "");
      return false;
    }
    problems_.push_back(lost.where + ": клавиша " + Shown(name) + " уже назначена действию " + other->key +
                        "; оставлено значение по умолчанию.");
    // This wipes lost.where and the written text, so the message has to be built first. Order
    // returns to 0, and from now on the given value gives way in a clash with this one.
    lost = DefaultOf(*loser);
  }
  return true;
}

// at() throws std::out_of_range for a name that is not in the map; the other readers go through
// here, apart from DefaultKeys.
const TSettings::Value& TSettings::Get(const std::string& key) const { return values_.at(key); }
const std::string& TSettings::Text(const std::string& key) const { return Get(key).text; }
int TSettings::Number(const std::string& key) const { return Get(key).number; }
bool TSettings::On(const std::string& key) const { return Get(key).number != 0; }
std::vector<int> TSettings::Keys(const std::string& key) const { return Get(key).keys; }
std::vector<std::string> TSettings::Names(const std::string& key) const { return Get(key).names; }
// Parsed afresh from the table, whatever is set now; the key must name a row, since the pointer is
// not tested.
std::vector<int> TSettings::DefaultKeys(const std::string& key) const { return DefaultOf(*RowNamed(key)).keys; }
double TSettings::Factor(const std::string& key) const { return Get(key).factor; }
// False for a given value even if it equals the default, and true again after Settle has put one
// back.
bool TSettings::IsDefault(const std::string& key) const { return Get(key).from == Value::From::Default; }
