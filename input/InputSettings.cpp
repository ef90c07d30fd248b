/*
 * Copies values out of TSettings, looked up by name, into the structures the input door and the
 * scanner take.
 */
#include "InputSettings.h"

void ConfigureDoor(const TSettings& settings, TInputDoor& door, int spaceKey) {
  // The index is cast to TAction below, so these names must stand in the order of that enum's
  // values.
  const char* const actions[kActionCount] = {"left", "right", "up", "down", "enter"};
  for (int a = 0; a < kActionCount; ++a)
    door.SetAction(static_cast<TAction>(a), settings.Keys(actions[a]), settings.DefaultKeys(actions[a]), spaceKey);
  TSteadyHandSettings steady = door.SteadyHand();  // the platform's repeat delay stays as the backend found it
  steady.bounce = settings.Number("bounce");
  steady.hold = settings.Number("hold");
  steady.repeat = settings.On("repeat");
  door.SetSteadyHand(steady);
}

TScanSettings ScanSettingsOf(const TSettings& settings) {
  TScanSettings scan;
  const std::string& mode = settings.Text("mode");
  scan.mode = mode == "one" ? TScanSettings::Mode::One : mode == "two" ? TScanSettings::Mode::Two : TScanSettings::Mode::Off;
  scan.next = settings.Keys("next");
  scan.select = settings.Keys("select");
  scan.step = settings.Number("step");
  // Halved in whole numbers: a step of 1000 gives 1500, one of 333 gives 499.
  scan.first = settings.IsDefault("first") ? scan.step + scan.step / 2 : settings.Number("first");
  scan.cycles = settings.Number("cycles");
  return scan;
}
