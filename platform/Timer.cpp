/*
 * Holds a timer's single deadline and tells the backend whenever it changes.
 */
#include "Timer.h"

#include <chrono>

#include "Peer.h"

TClock Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TTimer::~TTimer() { Backend().TimerGone(this); }

void TTimer::StartAt(TClock when) {
  if (when_ == when) return;
  when_ = when;
  Backend().TimerChanged(this);
}

void TTimer::Stop() {
  if (!when_) return;
  when_.reset();
  Backend().TimerChanged(this);
}

void TTimer::Fire() {
  if (!when_) return;
  // Stopping first lets the handler call StartAt again without its new deadline being cleared.
  Stop();
  if (onTimer_) onTimer_(nullptr);
}
