/*
 * Holds the settings' table and the ways to find a row in it: by the file's key and section, by
 * command-line option, or by the name a value is known by. The lookups walk the table from the top
 * and return pointers into it, or null when nothing matches. The table is constant, so these
 * pointers stay good while the program runs. Row order carries meaning: it settles which of two
 * rows with the same key keeps the plain name.
 */
#include "SettingRows.h"

#include "Messages.h"

namespace {

// Two keys occur twice: `enter` in [input] and [send], `scan` in [speech] and [predict]. The
// earlier row keeps the key as its value's name and the later one goes by its option, so moving
// [predict] above [speech] would change the names both `scan` values are looked up by. Options
// must be unique across the whole table, since RowByOption stops at the first match. Defaults are
// written as text, as a user would type them, and min and max stay 0 where the type has no range.
const std::vector<SettingRow> kRows = {
    {"input", "left", "left", SettingType::Keys, "Left, PadLeft", 0, 0, nullptr,
     N_("keys that act as the Left arrow")},
    {"input", "right", "right", SettingType::Keys, "Right, PadRight", 0, 0, nullptr,
     N_("keys that act as the Right arrow")},
    {"input", "up", "up", SettingType::Keys, "Up, PadUp", 0, 0, nullptr, N_("keys that act as the Up arrow")},
    {"input", "down", "down", SettingType::Keys, "Down, PadDown", 0, 0, nullptr,
     N_("keys that act as the Down arrow")},
    {"input", "enter", "enter", SettingType::Keys, "Return, Enter, Space, PadSouth", 0, 0, nullptr,
     N_("keys that act as Enter (the default Space clicks on release)")},
    {"input", "gamepad", "gamepad", SettingType::OnOff, "on", 0, 1, nullptr,
     N_("game pads and joysticks as the five keys")},
    {"input", "bounce", "bounce", SettingType::Milliseconds, "0", 0, 10000, nullptr,
     N_("ignore a press that comes within MS of the same key's release")},
    {"input", "hold", "hold", SettingType::Milliseconds, "0", 0, 10000, nullptr,
     N_("a press counts only once the key has been held MS")},
    {"input", "repeat", "repeat", SettingType::OnOff, "on", 0, 1, nullptr,
     N_("a held key repeats (off: it acts once)")},
    {"input", "return-to-letters", "return-to-letters", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("after a mark and the space on the figures layout, show the layout it was reached from")},
    {"keys", "extra", "extra-keys", SettingType::Names, "none", 0, 0, "speak|new|erase-word|send",
     N_("command keys added before ВЫХОД, in this order: speak (СКАЗАТЬ), new (НОВЫЙ ТЕКСТ), "
        "erase-word (СТЕРЕТЬ СЛОВО), send (ОТПРАВИТЬ)")},
    {"scan", "mode", "scan", SettingType::Choice, "off", 0, 0, "off|one|two",
     N_("scanning: the program marks one choice after another and a switch picks it")},
    {"scan", "next", "next", SettingType::Keys, "Space, PadEast", 0, 0, nullptr,
     N_("two switches: keys that move the mark on (taken from [input] while scanning)")},
    {"scan", "select", "select", SettingType::Keys, "Return, PadSouth", 0, 0, nullptr,
     N_("keys that pick what is marked (taken from [input] while scanning)")},
    {"scan", "step", "step", SettingType::Milliseconds, "1000", 200, 10000, nullptr,
     N_("one switch: the mark moves on every MS")},
    {"scan", "first", "first", SettingType::Milliseconds, "1500", 200, 15000, nullptr,
     N_("one switch: the first step after a press waits MS; unset, one and a half steps")},
    {"scan", "cycles", "cycles", SettingType::Number, "4", 1, 100, nullptr,
     N_("one switch: after N rounds without a press the mark rests on the top row")},
    {"text", "save", "save", SettingType::Text, "", 0, 0, nullptr,
     N_("keep the text in FILE as it is typed (auto: $XDG_DATA_HOME/fivekeys/text.txt; empty: never)")},
    {"text", "save-delay", "save-delay", SettingType::Milliseconds, "500", 0, 60000, nullptr,
     N_("write the text at most once every MS")},
    {"text", "continue", "continue", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("start with the saved text instead of text.txt, when there is one")},
    {"text", "print", "print", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("on exit, write the text to standard output (UTF-8, LF); --print alone is on")},
    {"text", "clipboard", "clipboard", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("on exit, put the text on the clipboard, for the desktop's clipboard manager to keep")},
    {"speech", "echo", "echo", SettingType::Choice, "off", 0, 0, "off|word|sentence",
     N_("say each word as it ends, or each sentence, through the desktop's speech service")},
    {"speech", "voice", "voice", SettingType::Text, "", 0, 0, "NAME",
     N_("the speech service's voice (see --list-voices); empty: its default")},
    {"speech", "language", "language", SettingType::Text, "ru", 0, 0, "CODE",
     N_("the language the speech service reads the text in")},
    {"speech", "rate", "rate", SettingType::Number, "0", -100, 100, nullptr, N_("speech rate, slow to fast")},
    {"speech", "pitch", "pitch", SettingType::Number, "0", -100, 100, nullptr, N_("voice pitch, low to high")},
    {"speech", "volume", "volume", SettingType::Number, "0", -100, 100, nullptr, N_("speech volume, quiet to loud")},
    {"speech", "scan", "scan-cues", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("scanning: say a short cue for each mark and what a press typed; the clock waits for each cue")},
    {"send", "enter", "send-enter", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("after the text, ОТПРАВИТЬ also presses Return in the window it types into (a chat's send)")},
    {"predict", "cursor", "predict-cursor", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("after a press that types, the cursor waits on the likeliest next key")},
    {"predict", "scan", "predict-scan", SettingType::Number, "0", 0, 5, nullptr,
     N_("scanning: after a pick that types, the N likeliest next keys are marked first, before the rows")},
    {"predict", "learn", "predict-learn", SettingType::OnOff, "off", 0, 1, nullptr,
     N_("each dictionary word typed or taken from the list counts one more, kept in the data folder (--forget)")},
    {"view", "zoom", "zoom", SettingType::Factor, "1", 1, 4, "fit",
     N_("the window FACTOR times as large, the text's and list's letters more (fit: as the screen allows)")},
};

// Kept by hand beside the table: a row with a new section needs that section added here too.
const std::vector<std::string> kSections = {"input", "keys", "scan", "text", "speech", "send", "predict", "view"};

}  // namespace

const std::vector<SettingRow>& SettingRows() { return kRows; }
const std::vector<std::string>& SettingSections() { return kSections; }

// The row returned may belong to another section, so a caller that cares must compare its
// `section`. `enter` with "send" passes over the [input] row, remembering it, and returns the
// [send] one; `rate` with "scan" finds no match there and returns the [speech] row. Without a
// section, the first row with the key is returned.
const SettingRow* RowByKey(const std::string& key, const std::string& section) {
  const SettingRow* elsewhere = nullptr;
  for (const SettingRow& row : kRows) {
    if (key != row.key) continue;
    if (section == row.section) return &row;
    if (!elsewhere) elsewhere = &row;
  }
  return elsewhere;
}

// An option can be spelled like another row's key: "scan" here is the row of [scan] mode, while
// RowNamed("scan") gives the [speech] one.
const SettingRow* RowByOption(const std::string& option) {
  for (const SettingRow& row : kRows)
    if (option == row.option) return &row;
  return nullptr;
}

// Compares addresses, not contents, so `row` must be an element of the table itself: a copy would
// never match and would get its option as the name. For [send] enter, RowByKey finds the [input]
// row first, so the name is "send-enter"; [scan] mode, the only row with its key, is "mode".
std::string ValueName(const SettingRow& row) { return RowByKey(row.key) == &row ? row.key : row.option; }

// The inverse of ValueName: "predict-scan" finds the [predict] row, though its key is `scan`. An
// option that is not also a value's name, such as "extra-keys", gives null here.
const SettingRow* RowNamed(const std::string& name) {
  for (const SettingRow& row : kRows)
    if (name == ValueName(row)) return &row;
  return nullptr;
}
