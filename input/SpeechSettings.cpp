/*
 * Reads the speech settings out of TSettings by key and returns them typed: an enum, a flag, and
 * one struct of five values.
 */
#include "SpeechSettings.h"

TEcho EchoOf(const TSettings& settings) {
  const std::string& echo = settings.Text("echo");
  if (echo == "word") return TEcho::Word;
  if (echo == "sentence") return TEcho::Sentence;
  // Any text but the two above counts as off.
  return TEcho::Off;
}

bool ScanCuesOf(const TSettings& settings) { return settings.On("scan"); }

TSpeechSettings SpeechSettingsOf(const TSettings& settings) {
  TSpeechSettings speech;
  speech.voice = settings.Text("voice");
  speech.language = settings.Text("language");
  speech.rate = settings.Number("rate");
  speech.pitch = settings.Number("pitch");
  speech.volume = settings.Number("volume");
  return speech;
}
