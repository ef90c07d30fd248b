// The settings file's reader: its text, line by line, into the settings. The file has sections
// ([input], [scan], [text], [speech]), lines `key = value` and comments (# or ;). A line that cannot be used — an
// unknown section or key, a key outside its section, a bad value, a control character anywhere in it —
// keeps its setting's default and is listed in the settings' Problems(), with the file and the line.
#pragma once

#include <string>

class TSettings;

// `name` is the file's name for the messages; `text` its bytes, UTF-8.
void ReadSettingsFile(TSettings& settings, const std::string& name, const std::string& text);
