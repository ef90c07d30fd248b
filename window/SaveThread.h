// A thread of its own for the saves of the text, so that a key that makes a save due costs no more than a
// copy of the text: the conversion, the write and the sync run beside the window. One save at a time; the
// saver hands over the next only when the last one's outcome is taken.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// How one save ended: which change of the text it held, whether the file took it, and if not, why.
struct TSaveOutcome {
  std::uint64_t change = 0;
  bool written = false;
  std::string error;
};

class TSaveThread {
 public:
  TSaveThread();
  ~TSaveThread();  // a save handed over is still written; then the thread ends
  TSaveThread(const TSaveThread&) = delete;
  TSaveThread& operator=(const TSaveThread&) = delete;

  // Hands over a save to run. Only while none is under way and the last outcome has been taken.
  void Run(std::function<TSaveOutcome()> save);
  std::optional<TSaveOutcome> Take();  // the outcome of the save that ended, once
  void Wait();                         // until the save under way has ended

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<TSaveOutcome()> save_;  // handed over, not yet started
  bool running_ = false;
  bool ending_ = false;
  std::optional<TSaveOutcome> outcome_;
  std::thread thread_;  // last: it starts once everything it reads is there
};
