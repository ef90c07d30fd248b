#include "InputSettings.h"

void ConfigureDoor(const TSettings& settings, TInputDoor& door, int spaceKey) {
  const char* const actions[kActionCount] = {"left", "right", "up", "down", "enter"};
  for (int a = 0; a < kActionCount; ++a)
    door.SetAction(static_cast<TAction>(a), settings.Keys(actions[a]), settings.DefaultKeys(actions[a]), spaceKey);
  door.SetSteadyHand({settings.Number("bounce"), settings.Number("hold"), settings.On("repeat")});
}
