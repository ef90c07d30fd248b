/*
 * Builds one string from the settings' table and prints nothing itself. HelpText walks the rows in
 * table order, SettingLine joins a row's option, value form, default and range, and HelpLine sets
 * the result in two columns. No state is kept between calls.
 */
#include "HelpText.h"

#include "Messages.h"
#include "SettingRows.h"

namespace {

constexpr std::size_t kHelpColumn = 24;  // where an option's description starts

// An option and what it does, the description on a line of its own when the option is too long.
std::string HelpLine(const std::string& left, const std::string& right) {
  // An option of 21 characters makes 23 with the indent and is padded to 24, so at least one space
  // parts it from its description. One of 22 already fills the 24 and sends the description to the
  // next line, under the same column.
  std::string l = "  " + left;
  if (l.size() < kHelpColumn)
    l.resize(kHelpColumn, ' ');
  else
    l += "\n" + std::string(kHelpColumn, ' ');
  return l + right + "\n";
}

// What a setting's value looks like: "MS", "on|off", "off|one|two".
std::string ValueForm(const SettingRow& row) {
  switch (row.type) {
    case SettingType::Keys: return "KEYS";
    case SettingType::Milliseconds: return "MS";
    case SettingType::Number: return "N";
    case SettingType::OnOff: return "on|off";
    // A Choice row must have `choices`: a std::string cannot be made from null. Text and Factor
    // rows may leave it null, and zoom's "fit" gives FACTOR|fit.
    case SettingType::Choice: return row.choices;
    case SettingType::Names: return "LIST";
    case SettingType::Text: return row.choices ? row.choices : "FILE";
    case SettingType::Factor: return std::string("FACTOR") + (row.choices ? std::string("|") + row.choices : "");
  }
  return "";
}

std::string SettingLine(const SettingRow& row) {
  bool ranged = row.type == SettingType::Milliseconds || row.type == SettingType::Number ||
                row.type == SettingType::Factor;
  // "-100-100" would read as a subtraction: a range that starts below zero says "to".
  std::string from = std::to_string(row.min), to = std::to_string(row.max);
  std::string range = !ranged ? "" : ", " + (row.min < 0 ? Fill(Tr("%1 to %2"), {from, to}) : from + "-" + to);
  // The range stands inside the default's brackets, so a row with an empty default shows neither.
  // For rate this gives (default: 0, -100 to 100), for step (default: 1000, 200-10000).
  std::string fallback = *row.value ? " " + Fill(Tr("(default: %1)"), {row.value + range}) : "";
  return HelpLine("--" + std::string(row.option) + "=" + ValueForm(row), Tr(row.help) + fallback);
}

const char* const kKeyNames = N_(
    "KEYS is a comma-separated list of key names, case-insensitive: Qt's key names without\n"
    "\"Key_\" (Left, Return, Enter, Space, Tab, F5, 1, A, Select, MediaPlay, ...), game-pad buttons\n"
    "(PadUp, PadDown, PadLeft, PadRight, PadSouth or PadA, PadEast or PadB, PadWest or PadX,\n"
    "PadNorth or PadY, PadBack, PadStart, PadGuide, PadLeftShoulder, PadRightShoulder,\n"
    "PadLeftStick, PadRightStick), or none.\n");

}  // namespace

std::string HelpText(const std::string& name) {
  std::string text = Fill(Tr("Usage: %1 [--KEY=VALUE]...\n"
                             "Type text with five keys: the four arrows and Enter, or any keys, game-pad buttons\n"
                             "or switches named for them. Every setting may also stand in the settings file\n"
                             "($XDG_CONFIG_HOME/fivekeys/fivekeys.conf); the command line wins.\n"),
                          {name}) +
                     "\n";
  text += HelpLine("--config=FILE", Tr("read the settings from FILE instead"));
  std::string section;
  for (const SettingRow& row : SettingRows()) {
    // A heading comes whenever the section differs from the previous row's, so a section's rows
    // must stand together in the table or its heading would be printed twice.
    if (section != row.section) {
      section = row.section;
      text += "\n[" + section + "]\n";
    }
    text += SettingLine(row);
  }
  text += "\n" + HelpLine("--help", Tr("show this help and exit")) +
          HelpLine("--version", Tr("show the version and exit")) +
          HelpLine("--list-voices", Tr("list the speech service's voices, one a line, and exit")) +
          HelpLine("--forget", Tr("forget the words learnt (--predict-learn) and exit"));
  return text + "\n" + Tr(kKeyNames);
}
