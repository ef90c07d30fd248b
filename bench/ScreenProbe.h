// Watches the Qt event loop of the window under test: when a key event arrives from the X server, when
// the loop goes to sleep after the last repaint that key caused (or, if it painted nothing, first goes to
// sleep), and which widgets painted in between. A driver thread on its own X connection presses the keys with XTest
// and waits for each to be finished (the loop asleep for a while) before the next, so none overlap.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KeyScript.h"

std::int64_t MonotonicNanoseconds();
bool WaitForXServer();  // the one DISPLAY names, for up to five seconds

struct KeySample {
  const char* kind;
  std::int64_t nanoseconds;        // arrival to the loop's sleep after the last repaint it caused
  int widgetsPainted;              // distinct widgets that received a paint event
  long pixelsPainted;              // the areas of their paint events' regions, added up
  std::map<std::string, int> paintedClasses;   // widgets painted, by class
  std::map<std::string, long> classPixels;     // pixels painted, by class
  // For the slow tail: the window's GUI thread's CPU time over the same span, how often the system took
  // the CPU from it there, and the place of the event in the script.
  std::int64_t cpuNanoseconds;
  long preempted;
  int step;
};

class TScreenProbe : public QObject, public QAbstractNativeEventFilter {
 public:
  // `ready` tells, in the GUI thread, that the window has finished starting and may take keys.
  TScreenProbe(std::function<bool()> ready, std::vector<KeyStep> script);
  ~TScreenProbe() override;

  // Starts the driver; it quits the application when the script is done or a key goes astray.
  void Start();
  const std::vector<KeySample>& Samples() const { return samples_; }
  bool Failed() const { return failed_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void AboutToBlock();
  void Awake();
  void Finish(std::int64_t end);
  void Drive();
  bool WaitUntil(const bool& flag);  // false on a time-out
  bool WaitUntilQuiet(std::int64_t& end);

  std::function<bool()> ready_;
  std::vector<KeyStep> script_;
  std::vector<KeySample> samples_;
  // The key in flight, written by the GUI thread.
  bool inFlight_ = false;
  std::int64_t arrival_ = 0;
  // Where the key's own work ended: the loop's first sleep after the key, or, if it painted, the first
  // sleep after its last paint. A timer of the window's that wakes the loop later and paints nothing (the
  // game pads' look for a device) is no part of the key's work.
  bool paintedSinceSleep_ = false;
  std::int64_t doneAt_ = 0;
  std::int64_t arrivalCpu_ = 0, doneCpu_ = 0;
  long arrivalPreempted_ = 0, donePreempted_ = 0;
  std::set<QObject*> painted_;
  std::map<std::string, int> paintedClasses_;
  long pixels_ = 0;
  std::map<std::string, long> classPixels_;
  // Hand-over between the GUI thread and the driver; the mutex guards everything above and below.
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned long window_ = 0;
  bool windowShown_ = false;
  bool windowReady_ = false;
  bool blocked_ = false;
  std::int64_t blockedAt_ = 0;
  bool failed_ = false;
  std::thread* driver_ = nullptr;
};
