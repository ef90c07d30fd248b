// Key names as the settings write them, the same on Windows as on Linux: Left, Return, Enter (the
// keypad's), Space, F5, A, 1, MediaPlay, … case-insensitive, and the game pad's buttons (PadSouth, …).
// A key's number at the input door is the one it has on Linux, so one settings file means the same
// keys on both systems.
#pragma once

#include <string>

// The key's number at the input door; 0 for a name no key has.
int KeyByName(const std::string& name);

// The door's number of a Windows virtual key; `extended` tells the keypad's Enter from Return.
// 0 for a key the door has no number for.
int KeyOfVirtualKey(unsigned virtualKey, bool extended);
