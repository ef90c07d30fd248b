/*
 * Puts the settings together in a fixed order: options tried on a copy, the file read, the options
 * set for good, then Settle on the whole. Because the options are set after the file, they replace
 * what it says. AnswerWithoutWindow then turns an outcome other than Run into output and an exit
 * status.
 */
#include "LoadSettings.h"

#include <cstdio>

#include "HelpText.h"

#include "UserFolders.h"
#include "CommandLine.h"
#include "RegularFile.h"
#include "SettingText.h"
#include "Settings.h"
#include "SettingsFile.h"

namespace {

// Options are checked before the file is read, so a typing error never waits behind a file's.
bool CheckOptions(const CommandLine& line, const TSettings& settings, std::string& problem) {
  // The trial runs on a copy, so values set here never reach the caller's settings and cannot be
  // mistaken for the file's.
  TSettings check = settings;
  SettingProblem p;
  for (const auto& [key, value] : line.options)
    if (!check.SetOption(key, value, p)) {
      problem = p.english;
      return false;
    }
  return true;
}

// False only for a file --config names that cannot be used; the usual file's trouble is a problem
// shown after start-up, and its absence none.
bool ReadNamedFile(const std::string& file, bool named, TSettings& settings, std::string& problem) {
  std::string text;
  TFileRefusal refusal = TFileRefusal::None;
  if (ReadRegularFile(file, kSettingsFileLimit, text, refusal)) {
    ReadSettingsFile(settings, file, text);
    return true;
  }
  if (named) {
    problem = "--config=" + Escaped(file) + ": " + RefusalTextEnglish(refusal, kSettingsFileLimit);
    return false;
  }
  // Reached only for the usual file: a missing one is silent, another refusal is noted among the
  // settings' problems, and the start goes on either way.
  if (refusal != TFileRefusal::Missing)
    settings.AddProblem("Файл настроек " + Escaped(file) + ": " + RefusalText(refusal, kSettingsFileLimit) +
                        "; он не прочитан.");
  return true;
}

}  // namespace

std::string DefaultSettingsFile() {
  std::string folder = UserFolder("XDG_CONFIG_HOME", ".config");
  // An empty path tells LoadSettings that there is no usual file to read.
  return folder.empty() ? "" : folder + "/fivekeys.conf";
}

SettingsOutcome LoadSettings(int argc, const char* const* argv, TSettings& settings, std::string& problem) {
  CommandLine line = ReadCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::Help: return SettingsOutcome::Help;
    case CommandLine::Action::Version: return SettingsOutcome::Version;
    case CommandLine::Action::Error: problem = line.error; return SettingsOutcome::Error;
    case CommandLine::Action::Run: break;
  }
  // Help and Version have returned by now, so neither waits on an option's value or on a file.
  if (!CheckOptions(line, settings, problem)) return SettingsOutcome::Error;
  std::string file = line.configFile.empty() ? DefaultSettingsFile() : line.configFile;
  if (!file.empty() && !ReadNamedFile(file, !line.configFile.empty(), settings, problem)) return SettingsOutcome::Error;
  SettingProblem p;
  // The result is not looked at, since the same pairs have already passed CheckOptions.
  for (const auto& [key, value] : line.options) settings.SetOption(key, value, p);
  // Settle must come last, when both the file's values and the options are in.
  if (!settings.Settle(p)) {
    problem = p.english;
    return SettingsOutcome::Error;
  }
  return SettingsOutcome::Run;
}

int AnswerWithoutWindow(SettingsOutcome outcome, const std::string& problem, const char* version) {
  switch (outcome) {
    case SettingsOutcome::Help: std::fputs(HelpText("fivekeys").c_str(), stdout); return 0;
    case SettingsOutcome::Version: std::printf("fivekeys %s\n", version); return 0;
    // The problem is passed as an argument, not as the format, so a percent sign in a file name
    // prints as it is.
    case SettingsOutcome::Error: std::fprintf(stderr, "fivekeys: %s\n", problem.c_str()); return 2;
    case SettingsOutcome::Run: break;
  }
  return -1;
}
