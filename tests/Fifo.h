// A named pipe in a test's folder, for the readers that must refuse one at once. While a test runs, a
// guard opens the pipe's other end now and then: a reader that waits in open() for a writer (the fault
// the tests look for) is let go, reads an empty pipe and fails its test instead of holding the suite.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class TFifo {
 public:
  explicit TFifo(std::string path) : path_(std::move(path)) {
    made_ = mkfifo(path_.c_str(), 0600) == 0;
    guard_ = std::thread([this] {
      while (!done_) {
        int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);  // fails at once while nobody reads
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~TFifo() {
    done_ = true;
    guard_.join();
  }
  TFifo(const TFifo&) = delete;
  TFifo& operator=(const TFifo&) = delete;

  bool Made() const { return made_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
  std::atomic<bool> done_{false};
  std::thread guard_;
};
