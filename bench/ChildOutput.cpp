#include "ChildOutput.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ProcessStatus.h"
#include "ScreenProbe.h"

void PrintSamples(const TScreenProbe& probe) {
  for (const KeySample& s : probe.Samples()) {
    std::printf("sample %s %lld %d %ld", s.kind, static_cast<long long>(s.nanoseconds), s.widgetsPainted,
                s.pixelsPainted);
    for (const auto& [name, count] : s.paintedClasses)
      std::printf(" %s=%d=%ld", name.c_str(), count, s.classPixels.at(name));
    std::printf("\n");
  }
  std::printf("failed %d\n", probe.Failed() ? 1 : 0);
  std::fflush(stdout);
}

void PrintReady() {
  std::printf("ready %lld %ld\n", static_cast<long long>(MonotonicNanoseconds()), StatusKilobytes("VmHWM"));
  std::fflush(stdout);
}

namespace {
void ParseSample(std::istringstream& in, Figures& f) {
  std::string kind, entry;
  long long ns = 0;
  int painted = 0;
  long pixels = 0;
  in >> kind >> ns >> painted >> pixels;
  f.milliseconds[kind].push_back(ns / 1e6);
  f.painted[kind].push_back(painted);
  f.pixels[kind].push_back(static_cast<double>(pixels));
  while (in >> entry) {
    auto eq = entry.find('=');
    auto eq2 = entry.find('=', eq + 1);
    std::string name = entry.substr(0, eq);
    f.classes[kind][name] += std::atol(entry.c_str() + eq + 1);
    f.classPixels[kind][name] += std::atol(entry.c_str() + eq2 + 1);
  }
}
}  // namespace

void ParseChildOutput(const std::string& out, std::int64_t started, Figures& f) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "sample") {
      ParseSample(in, f);
    } else if (tag == "ready") {
      long long ns = 0;
      long kb = 0;
      in >> ns >> kb;
      f.startMilliseconds.push_back((ns - started) / 1e6);
      f.peakMegabytes.push_back(kb / 1024.0);
    } else if (tag == "failed") {
      int failed = 0;
      in >> failed;
      f.failures += failed;
    }
  }
}
