// Key names as the settings write them: Qt's own names of its keys without "Key_" (Left, Return,
// MediaPlay, F5, A, 1), case-insensitive, and the game pad's buttons (PadSouth, …). This header
// includes no Qt; it works before the Qt application exists.
#pragma once

#include <string>

// The key's number at the input door; 0 for a name no key has.
int KeyByName(const std::string& name);
