// The [predict] settings: whether the cursor waits on the likeliest next key after a press that types,
// how many of the likeliest keys a scan marks first, and whether the counts learn the user's words. With all off, the default, the cursor stays on
// the key pressed and the scan starts on the rows, as it always did.
#pragma once

#include "Settings.h"

struct TPredictSettings {
  bool cursor = false;  // the five keys: the cursor moves to the likeliest next key
  int scan = 0;         // scanning: the likeliest keys marked before the rows, 0..5
  bool learn = false;   // every dictionary word used counts one more, kept between starts (Learnt.h)
};

TPredictSettings PredictSettingsOf(const TSettings& settings);
