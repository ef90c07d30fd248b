// The command line of fivekeys-cost, apart from main so that tests and fuzzers run it in-process.
// Bad arguments and unusable files raise CostError (exit code 2 and 1).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CostError.h"

extern const char* const CostUsage;

// Runs one command; returns the exit code.
int RunCostCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
