// Game pads, joysticks and the switch interfaces that present themselves as one, as a source of key
// presses. SDL's game-controller subsystem alone (no video, no audio, no window) names the buttons of
// known devices from its own database; a joystick it has no mapping for still gives its first buttons
// and its hat. The output is nothing but key events by the input door's pad numbers (TPadKey): the door,
// not this file, decides what a button does. This header includes no SDL.
//
//   from the device                    | reaches the door as
//   -----------------------------------+-------------------------------------------------
//   D-pad, left stick past kPressAt    | PadUp / PadDown / PadLeft / PadRight, pressed;
//                                      | released once the stick is back inside kDeadZone
//   a direction held                   | repeated presses, as a held arrow key repeats
//   a button                           | its pad key (PadSouth, …), pressed and released
//   a device plugged in / pulled out   | nothing: it works at once / what it held is let go
#pragma once

#include <functional>
#include <memory>

#include "Timer.h"

class TGamePads {
 public:
  // A key event for the door: the pad key, pressed or released, an auto-repeat or not.
  using Sink = std::function<void(int key, bool down, bool autoRepeat)>;

  static constexpr int kDeadZone = 8000;    // of 32767: a resting or drifting stick
  static constexpr int kPressAt = 16000;    // a stick pushed this far is a direction pressed
  static constexpr TClock kRepeatDelay = 500;  // ms before a held direction repeats
  static constexpr TClock kRepeatEvery = 40;   // ms between its repeats

  explicit TGamePads(Sink sink);
  ~TGamePads();
  TGamePads(const TGamePads&) = delete;
  TGamePads& operator=(const TGamePads&) = delete;

  // Starts SDL's game-controller subsystem; false (and nothing more happens) where it cannot start.
  bool Start();
  // Reads what the devices did since the last call. Only an active window takes it: while `active` is
  // false, presses are dropped and whatever was held is let go without a word.
  void Poll(TClock now, bool active);
  // Whether a device is plugged in: without one, Poll is only looking for one.
  bool HasDevices() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
