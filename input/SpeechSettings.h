// The [speech] settings: when the typed text is said aloud (the echo), and how the speech service is to
// speak it. With `echo = off`, the default, nothing is said and no speech service is asked for.
#pragma once

#include "Settings.h"
#include "Speech.h"

enum class TEcho {
  Off,       // nothing is said
  Word,      // each word, as the space, mark or line break after it is typed, or as the list puts it in
  Sentence,  // each sentence, as its . ! ? or … is typed
};

TEcho EchoOf(const TSettings& settings);
// Whether scanning says a cue for each mark (`scan = on`); it matters only while scanning is on.
bool ScanCuesOf(const TSettings& settings);
TSpeechSettings SpeechSettingsOf(const TSettings& settings);
