// What a child of the screen benchmark tells its parent, one line per fact on its standard output, and
// the parent's reading of it into figures:
//   sample <kind> <ns> <widgets> <pixels> [<class>=<widgets>=<pixels> ...]   one key event
//   failed <0|1>                                                            after the key run
//   ready <monotonic ns> <peak resident kB>                                 a start-up child, at its end
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TScreenProbe;

// The figures of all runs of one window.
struct Figures {
  std::map<std::string, std::vector<double>> milliseconds;  // by kind
  std::map<std::string, std::vector<int>> painted;
  std::map<std::string, std::vector<double>> pixels;
  std::map<std::string, std::map<std::string, long>> classes, classPixels;
  std::vector<double> startMilliseconds, peakMegabytes;
  int failures = 0;
};

// The child's side.
void PrintSamples(const TScreenProbe& probe);
void PrintReady();  // now, and this process's peak memory

// The parent's side: adds one child's output to `f`; `started` is when the child was forked.
void ParseChildOutput(const std::string& out, std::int64_t started, Figures& f);
