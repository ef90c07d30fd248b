// Whole files in and out for the typing-cost tool: a file that cannot be read or written raises
// CostError (exit code 1) with a message that names it.
#pragma once

#include <string>

// A missing, unreadable or folder path raises CostError.
std::string ReadWholeFile(const std::string& path);
// `what` says what the file holds, for the message: "the layout", "the dictionary".
void WriteWholeFile(const std::string& path, const std::string& text, const std::string& what);
