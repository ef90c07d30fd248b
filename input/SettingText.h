// Small text helpers of the settings: trimming, lists, whole numbers, and how a piece of the user's input
// is shown in a message. Whatever a settings file or an option holds, a message made from it stays one
// line of plain text: a control character is shown escaped (\x1b), never sent to a terminal or a box.
#pragma once

#include <string>
#include <vector>

std::string Trim(const std::string& s);  // blanks, tabs and CR at either end
std::string Lower(std::string s);
std::vector<std::string> SplitList(const std::string& s);  // at commas, each item trimmed
bool ParseWhole(const std::string& s, long& out);          // the whole of `s` is one decimal number

// Where the first control character of `s` begins (a NUL, ESC, newline, CR …, DEL, or a C1 control
// in UTF-8); a tab is white space here. npos when there is none.
std::size_t FindControl(const std::string& s);

// `s` with every control character, tabs included, written as \xNN, each of its bytes so.
std::string Escaped(const std::string& s);
// The same, cut after about kShownChars characters with "…", for quoting a value or a line.
constexpr std::size_t kShownChars = 60;
std::string Shown(const std::string& s);
