// The program's command line as what it asks for: run (with the settings file to read and the options
// to lay over it), --help, --version, or an error said in one line. Nothing is checked against the
// settings here but which options stand alone (an on/off setting given alone is on: --print).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CommandLine {
  enum class Action { Run, Help, Version, Error } action = Action::Run;
  std::string error;       // for Error: one line, without the program's name, no control character
  std::string configFile;  // --config=FILE; empty: the usual place
  std::vector<std::pair<std::string, std::string>> options;  // --KEY=VALUE, in order
};

CommandLine ReadCommandLine(int argc, const char* const* argv);
