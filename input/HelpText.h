// The text --help prints, made from the settings' table: one line for each setting, by section, with
// its value's form, its default and its range. The manual pages say the same at length; a test holds
// them to this list (tests/manual_options_test.py).
#pragma once

#include <string>

// For the program `name`.
std::string HelpText(const std::string& name);
