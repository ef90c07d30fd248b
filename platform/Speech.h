// A speech service as the window sees it: text to say, a way to stop it, and whether it is speaking.
// Nothing here waits for the service: Say and Stop hand their work to the service's own thread and
// return at once, so a key press never waits for speech. What went wrong is kept as a value for the
// window to say once (TakeProblem), never thrown inside a key press. The backend that talks to a real
// service lives in a room of its own (platform/speechd/); tests pass one that records.
#pragma once

#include <string>

// How the service is to speak: its own names and ranges.
struct TSpeechSettings {
  std::string voice;              // a synthesis voice's name; empty: the service's default
  std::string language = "ru";    // a language code the service knows
  int rate = 0, pitch = 0, volume = 0;  // each -100..100, 0 the service's middle
};

class TSpeech {
 public:
  virtual ~TSpeech() = default;

  // Gets the service ready (a connection, the voice) in the background; the first Say does it too.
  virtual void Start() = 0;
  // Says `utf8` after whatever this program asked to say before it.
  virtual void Say(const std::string& utf8) = 0;
  // Stops what is being said and drops what waits.
  virtual void Stop() = 0;
  // Whether something asked for is still on its way to being said or being said: until the service
  // reports the voice ended or cut off. A service that does not tell when its voice ends counts as done
  // once it has the text; one that never reports is the caller's to stop waiting for.
  virtual bool Speaking() const = 0;
  // Whether the service is still working on a request (connecting, sending): a problem may yet come.
  virtual bool Busy() const = 0;
  // What to tell the user, once, when speech has just become unavailable (UTF-8); empty otherwise.
  virtual std::string TakeProblem() = 0;
};
