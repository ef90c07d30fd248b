#include "Scanner.h"

#include <algorithm>

TScanner::TScanner(const TScanSettings& settings, TScanSurface& surface)
    : settings_(settings), surface_(surface) {}

bool TScanner::IsSelect(int key) const {
  return std::find(settings_.select.begin(), settings_.select.end(), key) != settings_.select.end();
}

bool TScanner::IsNext(int key) const {
  return settings_.mode == TScanSettings::Mode::Two &&
         std::find(settings_.next.begin(), settings_.next.end(), key) != settings_.next.end();
}

bool TScanner::Press(int key, bool autoRepeat, TClock now) {
  if (!IsSelect(key) && !IsNext(key)) return false;
  if (autoRepeat) return true;  // a held switch picks once
  if (state_ == State::Starting || state_ == State::Resting) {
    // The press that wakes the scan only wakes it: nothing was marked to be picked.
    Follow(true);
    Wait(now, settings_.first);
    return true;
  }
  if (IsSelect(key))
    Select(now);
  else
    Next(now);
  return true;
}

bool TScanner::Release(int key, TClock) { return IsSelect(key) || IsNext(key); }

void TScanner::Passed(TClock now) {
  // One of the five keys moved the focus, or typed: go on from where it is.
  if (state_ == State::Starting) return;
  Follow(false);
  Wait(now, settings_.first);
}

void TScanner::Tick(TClock now) {
  if (state_ == State::Starting) {
    Follow(true);
    Wait(now, settings_.first);
    return;
  }
  if (!due_ || now < *due_) return;
  if (pause_) {  // a cue is being said: the step waits for its end, or for the wait's end
    if (surface_.Speaking() && now - marked_ < kCueWait) {
      due_ = now + kCueLook;
    } else {
      due_ = now + *pause_;
      pause_.reset();
    }
    return;
  }
  Next(now);
}

std::optional<TClock> TScanner::NextDeadline() const {
  if (state_ == State::Starting) return TClock{0};  // at once: the first mark shows as soon as the door ticks
  return due_;
}

void TScanner::Wait(TClock now, int ms) {
  rounds_ = 0;
  due_.reset();
  pause_.reset();
  if (settings_.mode == TScanSettings::Mode::One) Pause(now, ms);
}

void TScanner::Pause(TClock now, int ms) {
  pause_.reset();
  if (!surface_.Speaking()) {
    due_ = now + ms;
    return;
  }
  pause_ = ms;
  marked_ = now;
  due_ = now + kCueLook;
}

void TScanner::Next(TClock now) {
  switch (state_) {
    case State::Rows:
      if (!surface_.NextRow()) ++rounds_;
      surface_.Show(TScanSurface::Mark::Row);
      break;
    case State::Keys:
      if (!surface_.NextKey()) {  // past the row's last key: the row as a whole again
        surface_.RowStart();
        state_ = State::Rows;
        surface_.Show(TScanSurface::Mark::Row);
      } else {
        surface_.Show(TScanSurface::Mark::Key);
      }
      break;
    case State::Guesses:
      if (!Guess(guess_ + 1)) Follow(true);  // past the last of them: the rows, as after any pick
      break;
    case State::Words:
      if (!surface_.NextWord()) {
        surface_.LeaveWords();
        ++rounds_;
        Follow(true);
      } else {
        surface_.Show(TScanSurface::Mark::Focus);
      }
      break;
    case State::Text:
      if (!surface_.NextCaret()) ++rounds_;
      surface_.Show(TScanSurface::Mark::Focus);
      break;
    case State::Starting:
    case State::Resting: return;
  }
  if (settings_.mode != TScanSettings::Mode::One) return;
  if (rounds_ >= settings_.cycles) {
    Rest();
    return;
  }
  Pause(now, settings_.step);
}

void TScanner::Select(TClock now) {
  if (state_ == State::Rows) {
    surface_.RowStart();
    state_ = State::Keys;
    surface_.Show(TScanSurface::Mark::Key);
  } else {
    surface_.Select();
    if (surface_.Closed()) {  // the exit key: the window and its keys are gone from the screen
      state_ = State::Resting;
      due_.reset();
      pause_.reset();
      return;
    }
    if (!Guess(0)) Follow(true);
  }
  Wait(now, settings_.first);
}

bool TScanner::Guess(int i) {
  if (i >= settings_.guesses || surface_.Where() != TScanSurface::Place::Keyboard || !surface_.Guess(i)) return false;
  guess_ = i;
  state_ = State::Guesses;
  surface_.Show(TScanSurface::Mark::Key);
  return true;
}

void TScanner::Follow(bool top) {
  switch (surface_.Where()) {
    case TScanSurface::Place::Keyboard:
      if (top) {
        surface_.TopRow();
        state_ = State::Rows;
        surface_.Show(TScanSurface::Mark::Row);
      } else {
        state_ = State::Keys;
        surface_.Show(TScanSurface::Mark::Key);
      }
      break;
    case TScanSurface::Place::Words:
      state_ = State::Words;
      surface_.Show(TScanSurface::Mark::Focus);
      break;
    case TScanSurface::Place::Text:
      state_ = State::Text;
      surface_.Show(TScanSurface::Mark::Focus);
      break;
  }
}

void TScanner::Rest() {
  due_.reset();
  pause_.reset();
  if (surface_.Where() == TScanSurface::Place::Words) surface_.LeaveWords();
  if (surface_.Where() == TScanSurface::Place::Text) surface_.Select();  // Enter there goes back to the keys
  Follow(true);
  state_ = State::Resting;
}
