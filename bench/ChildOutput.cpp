#include "ChildOutput.h"

#include <QAbstractEventDispatcher>
#include <QWidget>
#include <QWindow>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <sstream>

#include "ProcessStatus.h"
#include "ScreenProbe.h"
#include "Timeline.h"

void PrintSamples(const TScreenProbe& probe) {
  for (const KeySample& s : probe.Samples()) {
    std::printf("sample %s %lld %d %ld %lld %ld %d", s.kind, static_cast<long long>(s.nanoseconds),
                s.widgetsPainted, s.pixelsPainted, static_cast<long long>(s.cpuNanoseconds), s.preempted, s.step);
    for (const auto& [name, count] : s.paintedClasses)
      std::printf(" %s=%d=%ld", name.c_str(), count, s.classPixels.at(name));
    std::printf("\n");
  }
  std::printf("failed %d\n", probe.Failed() ? 1 : 0);
  std::fflush(stdout);
}

namespace {
struct PassedMark {
  const char* what;
  std::int64_t at, cpu;
  long faults;
  pid_t thread;
};
PassedMark Passed[64];
std::atomic<int> PassedCount{0};

// The dictionary loads on the one thread the program starts of its own; any other is Qt's or SDL's.
const char* ThreadName(pid_t thread, const char* what) {
  if (thread == getpid()) return "main";
  return std::strncmp(what, "load", 4) == 0 ? "load" : "other";
}
}  // namespace

// Called by the program's marks (Timeline.h), on whichever thread passes one.
extern "C" void FivekeysTimelineMark(const char* what) {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  int i = PassedCount.fetch_add(1);
  if (i >= static_cast<int>(std::size(Passed))) return;
  Passed[i] = {what, MonotonicNanoseconds(), cpu.tv_sec * 1000000000LL + cpu.tv_nsec,
               usage.ru_minflt + usage.ru_majflt, static_cast<pid_t>(syscall(SYS_gettid))};
}

bool MarkPassed(const char* what) {
  int count = std::min<int>(PassedCount.load(), static_cast<int>(std::size(Passed)));
  for (int i = 0; i < count; ++i)
    if (std::strcmp(Passed[i].what, what) == 0) return true;
  return false;
}

void PrintReady(std::int64_t at, long peakKilobytes) {
  int count = std::min<int>(PassedCount.load(), static_cast<int>(std::size(Passed)));
  for (int i = 0; i < count; ++i)
    std::printf("mark %lld %s %lld %ld %s\n", static_cast<long long>(Passed[i].at),
                ThreadName(Passed[i].thread, Passed[i].what), static_cast<long long>(Passed[i].cpu),
                Passed[i].faults, Passed[i].what);
  std::printf("ready %lld %ld\n", static_cast<long long>(at), peakKilobytes);
  std::fflush(stdout);
}

bool Exposed(QWidget* window) {
  return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

void ReportStartWhen(std::function<bool()> ready, bool pads) {
  struct Ready {
    std::int64_t at = 0;
    long peakKilobytes = 0;
  };
  auto seen = std::make_shared<Ready>();
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [=] {
    if (seen->at == 0) {
      if (!ready()) return;
      FivekeysTimelineMark("ready: the loop's first sleep with Info filled");
      seen->at = MonotonicNanoseconds();
      seen->peakKilobytes = StatusKilobytes("VmHWM");
    }
    if (pads && !MarkPassed(kPadsStartedMark)) return;
    PrintReady(seen->at, seen->peakKilobytes);
    std::_Exit(0);
  });
}

namespace {
void ParseSample(std::istringstream& in, Figures& f) {
  std::string kind, entry;
  long long ns = 0, cpu = 0;
  int painted = 0, step = 0;
  long pixels = 0, preempted = 0;
  in >> kind >> ns >> painted >> pixels >> cpu >> preempted >> step;
  f.milliseconds[kind].push_back(ns / 1e6);
  f.cpuMilliseconds[kind].push_back(cpu / 1e6);
  f.preempted[kind].push_back(preempted);
  f.steps[kind].push_back(step);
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
    } else if (tag == "mark") {
      long long ns = 0, cpu = 0;
      long faults = 0;
      std::string thread, what;
      in >> ns >> thread >> cpu >> faults;
      std::getline(in >> std::ws, what);
      auto m = std::find_if(f.marks.begin(), f.marks.end(), [&](const Figures::Mark& k) { return k.what == what; });
      if (m == f.marks.end()) m = f.marks.insert(f.marks.end(), Figures::Mark{what, thread, {}, {}, {}});
      m->at.push_back((ns - started) / 1e6);
      m->cpu.push_back(cpu / 1e6);
      m->faults.push_back(static_cast<double>(faults));
    } else if (tag == "failed") {
      int failed = 0;
      in >> failed;
      f.failures += failed;
    }
  }
}
