// The [predict] settings: whether the cursor waits on the likeliest next key after a press that types,
// and how many of the likeliest keys a scan marks first. With both off, the default, the cursor stays on
// the key pressed and the scan starts on the rows, as it always did.
#pragma once

#include "Settings.h"

struct TPredictSettings {
  bool cursor = false;  // the five keys: the cursor moves to the likeliest next key
  int scan = 0;         // scanning: the likeliest keys marked before the rows, 0..5
};

TPredictSettings PredictSettingsOf(const TSettings& settings);
