// The [input] settings put on the input door: which keys are the five, and the steady-hand filter.
#pragma once

#include "InputDoor.h"
#include "Settings.h"

// `spaceKey` is the Space key's number, which the default `enter` list keeps as Space.
void ConfigureDoor(const TSettings& settings, TInputDoor& door, int spaceKey);
