// Marks on the start-up's timeline, for the screen benchmark. In a build with the benchmarks the
// benchmark defines FivekeysTimelineMark and notes when and on which thread each mark was passed; in
// every other build, and in a program that does not define it, a mark is nothing.
#pragma once

// Passed once the game pads' start is over, whether or not they started.
inline constexpr const char* kPadsStartedMark = "game pads started";

#if defined(FIVEKEYS_TIMELINE)
extern "C" void FivekeysTimelineMark(const char* what) __attribute__((weak));
inline void TimelineMark(const char* what) {
  if (FivekeysTimelineMark) FivekeysTimelineMark(what);
}
#else
inline void TimelineMark(const char*) {}
#endif
