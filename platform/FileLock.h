// A file that one running program at a time writes: the lock is the file FILE.lock beside it (beside a
// link's target), held with flock(2) (on Windows LockFileEx) for the life of the object. The kernel lets go of it when the
// holder ends however it ends, so a lock file left by a program that died locks nothing; the next
// holder takes it over.
#pragma once

#include <cstdint>
#include <string>

class TFileLock {
 public:
  enum class TState {
    Held,       // this program holds it
    Taken,      // another running program holds it
    Unlockable  // no lock file can be made there (a folder that takes no new name): nothing is known
  };

  explicit TFileLock(const std::string& path);
  ~TFileLock();  // gives the lock back and removes the lock file
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  TState State() const { return state_; }
  const std::string& LockPath() const { return lockPath_; }

 private:
  std::string lockPath_;
  std::intptr_t held_ = -1;  // the lock file's descriptor, or its HANDLE on Windows; -1 while none is held
  TState state_ = TState::Unlockable;
};
