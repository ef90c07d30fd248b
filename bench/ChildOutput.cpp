/*
 * Carries a benchmark child's measurements to its parent as lines of text, and holds both ends of
 * that format. In the child, FivekeysTimelineMark fills a fixed table from whichever thread calls
 * it, and ReportStartWhen watches the event loop until the start-up is over, prints the table
 * through PrintReady and ends the process. In the parent, ParseChildOutput appends what it reads
 * to the figures, so one call per child gathers the runs. The order of fields in a print and in
 * its parser must stay the same.
 */
#include "ChildOutput.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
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
#include <utility>

#include "ProcessStatus.h"
#include "ScreenProbe.h"
#include "Timeline.h"

void PrintSamples(const TScreenProbe& probe) {
  for (const KeySample& s : probe.Samples()) {
    std::printf("sample %s %lld %d %ld %lld %ld %d", s.kind, static_cast<long long>(s.nanoseconds),
                s.widgetsPainted, s.pixelsPainted, static_cast<long long>(s.cpuNanoseconds), s.preempted, s.step);
    // Both maps must hold the same class names, as at() throws for a missing one.
    for (const auto& [name, count] : s.paintedClasses)
      std::printf(" %s=%d=%ld", name.c_str(), count, s.classPixels.at(name));
    std::printf("\n");
  }
  std::printf("failed %d\n", probe.Failed() ? 1 : 0);
  std::fflush(stdout);
}

namespace {
// Filled by one thread and read by another without a lock, so the other fields may be read only
// once `written` is seen true. `what` is a kept pointer, not a copy: its text must live as long as
// the table is read.
struct PassedMark {
  const char* what;
  std::int64_t at, cpu;
  long faults;
  pid_t thread;
  std::atomic<bool> written{false};  // set last: a mark another thread is still writing is not read
};
PassedMark Passed[64];
// Goes on counting past the table's 64 slots, so readers cap it.
std::atomic<int> PassedCount{0};

// The dictionary loads on a thread of the program's own and the game pads start on another; any other
// thread is Qt's or SDL's.
const char* ThreadName(pid_t thread, const char* what) {
  if (thread == getpid()) return "main";
  if (std::strncmp(what, "load", 4) == 0) return "load";
  return std::strncmp(what, "game pads", 9) == 0 ? "pads" : "other";
}
}  // namespace

// Called by the program's marks (Timeline.h), on whichever thread passes one.
extern "C" void FivekeysTimelineMark(const char* what) {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  // The atomic add gives each caller a slot of its own; the 65th mark gets index 64 and is
  // dropped, as are those after it.
  int i = PassedCount.fetch_add(1);
  if (i >= static_cast<int>(std::size(Passed))) return;
  PassedMark& m = Passed[i];
  m.what = what;
  m.at = MonotonicNanoseconds();
  m.cpu = cpu.tv_sec * 1000000000LL + cpu.tv_nsec;
  m.faults = usage.ru_minflt + usage.ru_majflt;
  m.thread = static_cast<pid_t>(syscall(SYS_gettid));
  // Pairs with the acquire loads in MarkPassed and PrintReady: a reader that sees true also sees
  // the fields set above.
  m.written.store(true, std::memory_order_release);
}

bool MarkPassed(const char* what) {
  int count = std::min<int>(PassedCount.load(), static_cast<int>(std::size(Passed)));
  for (int i = 0; i < count; ++i)
    if (Passed[i].written.load(std::memory_order_acquire) && std::strcmp(Passed[i].what, what) == 0) return true;
  return false;
}

void PrintReady(std::int64_t at, long peakKilobytes, std::int64_t frameAt) {
  int count = std::min<int>(PassedCount.load(), static_cast<int>(std::size(Passed)));
  for (int i = 0; i < count; ++i)
    if (Passed[i].written.load(std::memory_order_acquire))
      std::printf("mark %lld %s %lld %ld %s\n", static_cast<long long>(Passed[i].at),
                  ThreadName(Passed[i].thread, Passed[i].what), static_cast<long long>(Passed[i].cpu),
                  Passed[i].faults, Passed[i].what);
  std::printf("ready %lld %ld\n", static_cast<long long>(at), peakKilobytes);
  std::printf("frame %lld\n", static_cast<long long>(frameAt));
  // ReportStartWhen leaves through _Exit next, which need not flush stdio, so the lines could be
  // lost without this.
  std::fflush(stdout);
}

bool Exposed(QWidget* window) {
  return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

namespace {
// Catches the end of the window's first frame drawn ready: Qt paints a window's widgets and hands the
// picture to the X server inside one event, a widget's UpdateRequest or its window's Expose. Each such
// event is delivered from here, so that the moment after it is known; a paint of any widget during it
// with `ready()` true makes it that frame.
class TReadyFrame : public QObject {
 public:
  explicit TReadyFrame(std::function<bool()> ready) : ready_(std::move(ready)) {}
  std::int64_t at = 0;  // when the frame was handed over; 0 until then

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    // Sees the paints that happen inside the sendEvent below, while delivering_ is set.
    if (type == QEvent::Paint && delivering_ && ready_()) paintedReady_ = true;
    // The sendEvent below brings the same event through this filter again; with delivering_ set it
    // goes on to its receiver instead of recursing.
    if (at != 0 || delivering_ || (type != QEvent::UpdateRequest && type != QEvent::Expose)) return false;
    delivering_ = true;
    paintedReady_ = false;
    QCoreApplication::sendEvent(object, event);
    delivering_ = false;
    if (paintedReady_) {
      FivekeysTimelineMark("first frame: drawn with Info filled and handed to the X server");
      at = MonotonicNanoseconds();
    }
    // The receiver has already had the event; returning false would deliver it twice.
    return true;
  }

 private:
  std::function<bool()> ready_;
  bool delivering_ = false, paintedReady_ = false;
};
}  // namespace

void ReportStartWhen(std::function<bool()> ready, bool pads) {
  struct Ready {
    std::int64_t at = 0;
    long peakKilobytes = 0;
  };
  // Shared because the handler below runs after this function has returned, and its by-value
  // captures are const.
  auto seen = std::make_shared<Ready>();
  auto* frame = new TReadyFrame(ready);
  qApp->installEventFilter(frame);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [=] {
    // The first sleep with ready() true fixes the moment and the peak memory once; later sleeps
    // only check whether the frame and the pads have come.
    if (seen->at == 0) {
      if (!ready()) return;
      FivekeysTimelineMark("ready: the loop's first sleep with Info filled");
      seen->at = MonotonicNanoseconds();
      seen->peakKilobytes = StatusKilobytes("VmHWM");
    }
    if (frame->at == 0 || (pads && !MarkPassed(kPadsStartedMark))) return;
    PrintReady(seen->at, seen->peakKilobytes, frame->at);
    std::_Exit(0);
  });
}

namespace {
// Expects the "sample" tag to be read already. Each figure goes to the end of its kind's vector,
// so one index means the same key event in all of them.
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
    // For "QLabel=2=300" atol stops at the second '=' and adds 2; the next line adds 300.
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
      // `started` must come from the same clock: 1250000000 less a start of 1000000000 gives 250
      // ms.
      f.startMilliseconds.push_back((ns - started) / 1e6);
      f.peakMegabytes.push_back(kb / 1024.0);
    } else if (tag == "frame") {
      long long ns = 0;
      in >> ns;
      f.frameMilliseconds.push_back((ns - started) / 1e6);
    } else if (tag == "mark") {
      long long ns = 0, cpu = 0;
      long faults = 0;
      std::string thread, what;
      in >> ns >> thread >> cpu >> faults;
      // A mark's name may contain spaces, so it is the rest of the line, without the space before
      // it.
      std::getline(in >> std::ws, what);
      // Runs share one entry per name, which keeps the thread it was first met on and gains one
      // value per mark line in each vector.
      auto m = std::find_if(f.marks.begin(), f.marks.end(), [&](const Figures::Mark& k) { return k.what == what; });
      if (m == f.marks.end()) m = f.marks.insert(f.marks.end(), Figures::Mark{what, thread, {}, {}, {}});
      m->at.push_back((ns - started) / 1e6);
      m->cpu.push_back(cpu / 1e6);
      m->faults.push_back(static_cast<double>(faults));
    } else if (tag == "failed") {
      int failed = 0;
      in >> failed;
      // Adds up over the children, so the total is the number of failed key runs.
      f.failures += failed;
    }
  }
}
