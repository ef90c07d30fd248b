// A one-shot timer on the backend's loop, for whatever waits: a save that is not due yet, say. Times
// are milliseconds of one clock that only goes forward (Now), so that code which waits takes its time
// from outside and a test can pass its own.
#pragma once

#include <cstdint>
#include <optional>

#include "Events.h"

using TClock = std::int64_t;  // milliseconds
TClock Now();

class TTimer {
 public:
  explicit TTimer(TNotifyEvent onTimer) : onTimer_(std::move(onTimer)) {}
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  void StartAt(TClock when);  // fires once, at `when` or as soon after as the loop can
  void Stop();
  std::optional<TClock> When() const { return when_; }
  void Fire();  // the backend calls it when the time has come; it stops first, then runs the event

 private:
  TNotifyEvent onTimer_;
  std::optional<TClock> when_;
};
