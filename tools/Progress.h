// The searches' progress lines: each begins with the time since the search started, "[mmm:ss]".
#pragma once

#include <chrono>
#include <string>

std::string Clock(std::chrono::steady_clock::time_point started);
