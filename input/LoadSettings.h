// Everything the program's settings come from, put together at its start: the command line read, the
// settings file read (the one --config names, or the usual one if it exists), the options laid over it.
// A settings file is read only as a regular file of at most kSettingsFileLimit bytes: a pipe, a folder, a
// device or a larger file is refused at once, never waited on or read without end.
#pragma once

#include <cstdint>
#include <string>

class TSettings;

constexpr std::uint64_t kSettingsFileLimit = std::uint64_t(1) << 20;  // 1 MB, thousands of times a real one

// The settings file's usual place: $XDG_CONFIG_HOME/fivekeys/fivekeys.conf, ~/.config/… when unset.
std::string DefaultSettingsFile();

// Error: `problem` says why in one line (English, no control character of the input). A file --config
// names must be there and be readable; the usual file may be missing, and when it is there but cannot
// be read its problem is one of the settings' Problems().
enum class SettingsOutcome { Run, Help, Version, Error };
SettingsOutcome LoadSettings(int argc, const char* const* argv, TSettings& settings, std::string& problem);

// What a start that opens no window prints, and its exit status: the help or the version on standard
// output (0), the problem on standard error (2). -1 for Run: the window is to open.
int AnswerWithoutWindow(SettingsOutcome outcome, const std::string& problem, const char* version);
