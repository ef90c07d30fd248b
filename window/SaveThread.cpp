/*
 * Runs one save at a time on a worker thread, passing the job in through save_ and the result out
 * through outcome_, both under mutex_. The worker and Wait share changed_, hence notify_all.
 */
#include "SaveThread.h"

#include <utility>

TSaveThread::TSaveThread() : thread_([this] { Loop(); }) {}

TSaveThread::~TSaveThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TSaveThread::Run(std::function<TSaveOutcome()> save) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    save_ = std::move(save);
  }
  changed_.notify_all();
}

std::optional<TSaveOutcome> TSaveThread::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(outcome_, std::nullopt);
}

void TSaveThread::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !save_ && !running_; });
}

void TSaveThread::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || save_; });
    if (!save_) return;  // ending, and nothing left to write
    // Taken out and marked as running under one lock, so Wait can't mistake a pending save for a
    // finished one.
    std::function<TSaveOutcome()> save = std::exchange(save_, nullptr);
    running_ = true;
    // Unlocked so that Take doesn't block while the save runs.
    lock.unlock();
    TSaveOutcome outcome = save();
    lock.lock();
    running_ = false;
    outcome_ = std::move(outcome);
    changed_.notify_all();
  }
}
