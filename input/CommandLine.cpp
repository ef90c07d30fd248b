/*
 * Reads the arguments from left to right into one CommandLine and stops at the first help or
 * version request or the first error, so nothing after that point is looked at. Values, and keys
 * given with one, are passed on as text without being checked here.
 */
#include "CommandLine.h"

#include "Messages.h"
#include "SettingRows.h"
#include "SettingText.h"

namespace {

CommandLine Failed(CommandLine line, std::string error) {
  line.action = CommandLine::Action::Error;
  line.error = std::move(error);
  return line;
}

bool IsOption(const std::string& arg) { return arg.rfind("--", 0) == 0; }

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      line.action = arg == "--version" ? CommandLine::Action::Version : CommandLine::Action::Help;
      return line;
    }
    std::size_t eq = arg.find('=');
    // Only an on/off setting may stand without a value; written with '=', it is split below like
    // the others.
    const SettingRow* flag = eq == std::string::npos && IsOption(arg) ? RowByOption(arg.substr(2)) : nullptr;
    if (flag && flag->type == SettingType::OnOff) {
      line.options.emplace_back(flag->option, "on");
      continue;
    }
    if (IsOption(arg) && eq == std::string::npos && arg.size() > 2)
      return Failed(line, Fill(Tr("%1: a value is needed, as %1=VALUE (see --help)"), {Shown(arg)}));
    // Catches a word without the dashes, a lone "--", and an empty key as in "--=x".
    if (!IsOption(arg) || arg.size() == 2 || eq == std::string::npos || eq == 2)
      return Failed(line, Fill(Tr("unknown argument \"%1\"; options are --KEY=VALUE (see --help)"), {Shown(arg)}));
    // The first '=' splits: "--a=b=c" gives key "a" and value "b=c".
    std::string key = arg.substr(2, eq - 2);
    std::string value = arg.substr(eq + 1);
    if (key != "config") {
      line.options.emplace_back(key, value);
    } else if (value.empty()) {
      return Failed(line, Tr("--config=: the file's name is missing"));
    } else {
      // When repeated, the last name stands, whereas repeated options are all kept, in order.
      line.configFile = value;
    }
  }
  return line;
}
