// The one way the typing-cost tool stops on bad input: a reason for the user and the process's exit code.
#pragma once

#include <stdexcept>
#include <string>

// A reason to stop, with the process's exit code: 2 for a wrong command line, 1 for a file.
class CostError : public std::runtime_error {
 public:
  CostError(const std::string& message, int exitCode) : std::runtime_error(message), exitCode(exitCode) {}
  int exitCode;
};
