/*
 * Formats the time since `started` by the steady clock, which changes to the system time do not
 * disturb; 125 seconds give "[  2:05]".
 */
#include "Progress.h"

#include <cstdio>

std::string Clock(std::chrono::steady_clock::time_point started) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  char text[32];
  std::snprintf(text, sizeof text, "[%3lld:%02lld]", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}
