// The [input] settings put on the input door (which keys are the five, and the steady-hand filter), and
// the [scan] settings read for the scanner.
#pragma once

#include "InputDoor.h"
#include "Scanner.h"
#include "Settings.h"

// `spaceKey` is the Space key's number, which the default `enter` list keeps as Space.
void ConfigureDoor(const TSettings& settings, TInputDoor& door, int spaceKey);

// The [scan] settings, for the scanner. `first`, while not given, is one and a half steps.
TScanSettings ScanSettingsOf(const TSettings& settings);
