// Speech through the desktop's speech service, speech-dispatcher, by its own client library: the one
// place that includes it. Every call of that library waits for the service's reply, so all of them run
// on one thread of the service's own, which takes the window's requests from a queue in order; the
// connection is opened at the first request, and opened again at the next speech when the service
// went away. The user's words go at SSIP priority `message`: a screen reader's key echo (`text`) does
// not cut them off. The connection is the library's threaded one, whose own thread hears the service
// report each text's end or cancel: Speaking() is true from the request until that report for the last
// text (a service that will not report: until it has the text).
//
//   what happened                        | what the window is told (TakeProblem), once
//   -------------------------------------+-------------------------------------------------------
//   no service                           | speech is not available, and the library's reason
//   a call unanswered for 5 seconds      | speech is not available: the service does not answer
//   the service went away while running  | nothing if it opens again at the next speech; else as above
//   it works again after a failure       | nothing; a later failure is said again
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Speech.h"

// The service at SPEECHD_ADDRESS, or the user's own, which the library starts when none runs.
std::unique_ptr<TSpeech> OpenSpeechDispatcher(const TSpeechSettings& settings);

// The synthesis voices the service offers, as "name<TAB>language"; false with `problem` (English) when
// there is no service to ask. This one waits for the service: it is for the command line.
bool ListSpeechVoices(std::vector<std::string>& voices, std::string& problem);
